#include <cmath>

#include <gtest/gtest.h>

#include "util/CommonUtil.h"

using Quarvendo::Util::CommonUtil;

TEST(CommonUtilTest, To360AngleKeepsBothEnds) {
  struct Case {
    float in, out;
  } cases[] = {{0, 0},       {360, 360},  {-360, 0},   {-1, 359},       {-30, 330},
                {370, 10},    {720, 360},  {-720, 0},   {-725, 355},     {90.5f, 90.5f},
                {-0.25f, 359.75f}, {1080.5f, 0.5f}, {-1e-6f, 360}};
  for (const auto& c : cases) EXPECT_EQ(CommonUtil::To360Angle(c.in), c.out) << "input " << c.in;
  EXPECT_FALSE(std::signbit(CommonUtil::To360Angle(-360))) << "-360 gives +0";
}

TEST(CommonUtilTest, To360AngleOfNonFiniteIsZero) {
  EXPECT_EQ(CommonUtil::To360Angle(std::nanf("")), 0.0f);
  EXPECT_EQ(CommonUtil::To360Angle(INFINITY), 0.0f);
}

// The loops of old never ended once adding 360 no longer changed the float.
TEST(CommonUtilTest, To360AngleOfHugeAnglesReturnsAtOnceInRange) {
  for (float a : {1e10f, -1e10f, 3.4e38f, -3.4e38f, 16777216.0f * 360.0f, -123456789.0f}) {
    float r = CommonUtil::To360Angle(a);
    EXPECT_GE(r, 0.0f) << a;
    EXPECT_LE(r, 360.0f) << a;
    // Whole turns away from the input (fmod is exact; a positive whole turn stays 360).
    double m = std::fmod(static_cast<double>(a), 360.0);
    if (m < 0) m += 360.0;
    if (m == 0 && a > 0) m = 360.0;
    EXPECT_EQ(r, static_cast<float>(m)) << a;
  }
}
