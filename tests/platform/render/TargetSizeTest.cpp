/*
 * Checks how FitTarget shrinks a requested frame size to a side limit and a pixel budget; one loop
 * runs a table of sizes, comparing each result exactly and then against both limits.
 */
#include <gtest/gtest.h>

#include "platform/render/TargetSize.h"

using namespace platform;

namespace {

TEST(TargetSizeTest, FitsTheSideLimitAndThePixelBudgetKeepingTheProportions) {
  struct Case {
    int w, h, maxSide;
    int64_t budget;
    // Fractions are cut, not rounded: 16 by 20000 at side 8192 scales by 0.4096, so the width 6.55
    // becomes 6.
    TargetSize want;
  } cases[] = {
      {720, 1280, 16384, kDefaultPixelBudget, {720, 1280}},      // fits: unchanged
      {3840, 2160, 16384, kDefaultPixelBudget, {3840, 2160}},    // exactly the budget
      {8000, 8000, 16384, kDefaultPixelBudget, {2880, 2880}},    // over the budget
      {30000, 30000, 16384, kDefaultPixelBudget, {2880, 2880}},  // over both
      {20000, 16, 16384, kDefaultPixelBudget, {16384, 13}},      // over the side only
      {16, 20000, 8192, kDefaultPixelBudget, {6, 8192}},
      {100, 100, 16384, 2500, {50, 50}},
      {0, -5, 16384, 100, {1, 1}},                               // never empty
      {1, 1000000, 16384, 100, {1, 100}},                        // a thin strip still fits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " side " << c.maxSide << " budget " << c.budget);
    const TargetSize t = FitTarget(c.w, c.h, c.maxSide, c.budget);
    EXPECT_EQ(t.width, c.want.width);
    EXPECT_EQ(t.height, c.want.height);
    EXPECT_LE(t.width, c.maxSide);
    EXPECT_LE(t.height, c.maxSide);
    EXPECT_LE(int64_t{t.width} * t.height, std::max<int64_t>(c.budget, int64_t{std::max(c.w, 1)} * std::max(c.h, 1)));
    // Holds even when a side is raised to 1: 1 by 1000000 scaled by 0.01 would leave 1 by 10000,
    // so the height must drop to 100.
    EXPECT_LE(int64_t{t.width} * t.height, c.budget);
  }
}

}  // namespace
