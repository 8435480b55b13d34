#include <cfloat>
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "platform/math/Curve.h"
#include "platform/math/Quat.h"
#include "platform/math/Random.h"

using namespace platform;

namespace {
void ExpectVecNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Vec3Test, NormalisingATinyVectorGivesZero) {
  EXPECT_EQ(Vec3(0.00001f, 0, 0).Normalized(), Vec3());
  EXPECT_EQ(Vec3(0.000005f, 0.000005f, 0).Normalized(), Vec3());
  ExpectVecNear(Vec3(0.0001f, 0, 0).Normalized(), {1, 0, 0});
  ExpectVecNear(Vec3(3, 4, 0).Normalized(), {0.6f, 0.8f, 0});
}

struct EulerCase {
  const char* name;
  Vec3 in;
  Vec3 out;
};

class EulerRoundTrip : public ::testing::TestWithParam<EulerCase> {};

TEST_P(EulerRoundTrip, ReadsBackInZeroTo360) {
  const auto& c = GetParam();
  Vec3 e = Quat::FromEuler(c.in).Euler();
  ExpectVecNear(e, c.out, 0.01f);
  // And the rotation read back is the same rotation.
  EXPECT_LT(Quat::Angle(Quat::FromEuler(e), Quat::FromEuler(c.in)), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Quat, EulerRoundTrip,
                         ::testing::Values(EulerCase{"identity", {0, 0, 0}, {0, 0, 0}},
                                           EulerCase{"negative_z", {0, 0, -30}, {0, 0, 330}},
                                           EulerCase{"mixed", {10, 20, 30}, {10, 20, 30}},
                                           EulerCase{"large", {0, 400, 0}, {0, 40, 0}},
                                           EulerCase{"x_negative", {-45, 0, 0}, {315, 0, 0}},
                                           EulerCase{"all_axes", {30, 250, 100}, {30, 250, 100}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The angle between two rotations, in degrees, worked out in double precision (the float
// Quat::Angle cannot resolve less than about 0.02 degrees).
double AngleBetween(Quat a, Quat b) {
  double na = std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z + double(a.w) * a.w);
  double nb = std::sqrt(double(b.x) * b.x + double(b.y) * b.y + double(b.z) * b.z + double(b.w) * b.w);
  double ax = a.x / na, ay = a.y / na, az = a.z / na, aw = a.w / na;
  double bx = b.x / nb, by = b.y / nb, bz = b.z / nb, bw = b.w / nb;
  // conj(a) * b: its vector part is sin(angle / 2), its scalar part cos(angle / 2).
  double w = aw * bw + ax * bx + ay * by + az * bz;
  double x = aw * bx - ax * bw - ay * bz + az * by;
  double y = aw * by + ax * bz - ay * bw - az * bx;
  double z = aw * bz - ax * by + ay * bx - az * bw;
  return 2.0 * std::atan2(std::sqrt(x * x + y * y + z * z), std::fabs(w)) * 180.0 / std::numbers::pi;
}

TEST(QuatTest, EulerReadBackNamesTheSameRotationAtAndNearThePoles) {
  double worst = 0;
  Vec3 worstAt;
  for (float pole : {90.0f, -90.0f})
    for (float dx = -0.5f; dx <= 0.5f; dx += 0.01f)
      for (Vec3 yz : {Vec3{0, 0, 0}, Vec3{0, 30, 40}, Vec3{0, 200, 310}, Vec3{0, 359, 1}}) {
        Vec3 in{pole + dx, yz.y, yz.z};
        Quat q = Quat::FromEuler(in);
        Vec3 e = q.Euler();
        for (float a : {e.x, e.y, e.z}) {
          ASSERT_GE(a, 0.0f);
          ASSERT_LT(a, 360.0f);
        }
        double err = AngleBetween(Quat::FromEuler(e), q);
        if (err > worst) worst = err, worstAt = in;
      }
  EXPECT_LT(worst, 2e-3) << "worst at " << worstAt.x << ", " << worstAt.y << ", " << worstAt.z;
  // Exactly at the pole the turn about Y and Z is one turn; it is read back whole.
  Vec3 e = Quat::FromEuler(90, 30, 0).Euler();
  EXPECT_NEAR(e.x, 90, 1e-3);
  EXPECT_NEAR(e.y, 30, 1e-3);
  EXPECT_NEAR(e.z, 0, 1e-3);
}

TEST(QuatTest, ComposesZThenXThenY) {
  // Turning (1,0,0) by Z 90 gives (0,1,0); then X 90 takes it to (0,0,1); then Y 90 to (1,0,0).
  Quat q = Quat::FromEuler(90, 90, 90);
  ExpectVecNear(q * Vec3(1, 0, 0), {1, 0, 0});
  ExpectVecNear(Quat::FromEuler(0, 0, 90) * Vec3(1, 0, 0), {0, 1, 0});
  ExpectVecNear(Quat::AngleAxis(90, {0, 1, 0}) * Vec3(0, 0, 1), {1, 0, 0});
  EXPECT_EQ(Quat::AngleAxis(45, {0, 0, 0}), Quat::Identity());
}

TEST(CurveTest, HermiteSegmentsAndFlatEnds) {
  Curve lin = Curve::Linear(0, 0, 2, 4);
  EXPECT_FLOAT_EQ(lin.Evaluate(1), 2);
  EXPECT_FLOAT_EQ(lin.Evaluate(-1), 0);
  EXPECT_FLOAT_EQ(lin.Evaluate(3), 4);
  Curve ease({{0, 0, 0, 0}, {1, 1, 0, 0}});
  EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 0.5f);
  EXPECT_LT(ease.Evaluate(0.25f), 0.25f);  // flat tangents ease in
  EXPECT_FLOAT_EQ(Curve().Evaluate(1), 0);
}

TEST(RandomTest, RangesFollowTheirEndRules) {
  Random::Seed(7);
  bool sawLo = false;
  for (int i = 0; i < 2000; ++i) {
    int v = Random::Range(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3);
    float f = Random::Range(1.0f, 2.0f);
    ASSERT_GE(f, 1.0f);
    ASSERT_LE(f, 2.0f);
    sawLo |= v == 0;
  }
  EXPECT_TRUE(sawLo);
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(1, 2), 1);
  // Ends given the other way round.
  for (int i = 0; i < 200; ++i) {
    float f = Random::Range(2.0f, 1.0f);
    ASSERT_GE(f, 1.0f);
    ASSERT_LE(f, 2.0f);
  }
  Random::Seed(42);
  float a = Random::Value();
  Random::Seed(42);
  EXPECT_EQ(Random::Value(), a);
}

TEST(RandomTest, AFloatRangeNeverLeavesItsEnds) {
  // Seed 52706 gives 24 one-bits in its 151st draw: Value() is exactly 1 there, and
  // lo + (hi - lo) * 1 rounds past hi for these ends.
  const float lo = -113.094238f, hi = -0.591095567f;
  Random::Seed(52706);
  for (int i = 0; i < 150; ++i) Random::Value();
  EXPECT_EQ(Random::Range(lo, hi), hi);
  Random::Seed(52706);
  for (int i = 0; i < 150; ++i) Random::Value();
  EXPECT_EQ(Random::Range(hi, lo), lo) << "the far end, given first, is reached exactly too";
  // A span wider than the largest float.
  Random::Seed(3);
  for (int i = 0; i < 100; ++i) {
    float f = Random::Range(-FLT_MAX, FLT_MAX);
    ASSERT_TRUE(std::isfinite(f));
    float g = Random::Range(FLT_MAX, -FLT_MAX);
    ASSERT_TRUE(std::isfinite(g));
  }
  EXPECT_EQ(Random::Range(7.5f, 7.5f), 7.5f);
}
