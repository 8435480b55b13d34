#include <gtest/gtest.h>

#include "autoplay/AutoPlayer.h"

namespace {

using autoplay::AutoPlayer;

// The frames a run of the built-in player may take follow the number of stages asked for: a
// minute each, an hour at least (500 stages used to share one hour and ran out of it).
TEST(FrameBudgetTest, TheBudgetFollowsTheStagesAskedFor) {
  struct Case {
    int stages;
    int frames;
  } cases[] = {{-1, 216000}, {0, 216000}, {12, 216000}, {60, 216000}, {61, 219600}, {500, 1800000},
               {1000000, 1000000000}};
  for (const Case& c : cases) EXPECT_EQ(AutoPlayer::FrameBudget(c.stages), c.frames) << c.stages;
  EXPECT_EQ(AutoPlayer::FrameBudget(500) / 500, AutoPlayer::kFramesPerRun);
}

}  // namespace
