#include <cmath>

#include <gtest/gtest.h>

#include "util/CommonUtil.h"

using Quarvendo::Util::CommonUtil;

TEST(CommonUtilTest, To360AngleKeepsBothEnds) {
  struct Case {
    float in, out;
  } cases[] = {{0, 0}, {360, 360}, {-360, 0}, {-30, 330}, {370, 10}, {720, 360}, {-725, 355}, {90.5f, 90.5f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(CommonUtil::To360Angle(c.in), c.out) << "input " << c.in;
}

TEST(CommonUtilTest, To360AngleOfNonFiniteIsZero) {
  EXPECT_EQ(CommonUtil::To360Angle(std::nanf("")), 0.0f);
  EXPECT_EQ(CommonUtil::To360Angle(INFINITY), 0.0f);
}
