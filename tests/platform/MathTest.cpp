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
  Random::Seed(42);
  float a = Random::Value();
  Random::Seed(42);
  EXPECT_EQ(Random::Value(), a);
}
