// Where the result goes: at the bottom where it is authored when that is clear of the
// arrangement, else low against the bottom, under the top bar, or at a side of a wide
// screen; with no place clear, the one that covers least of it; never off the canvas nor
// into the top bar.
#include <optional>

#include <gtest/gtest.h>

#include "scene/ResultPlacement.h"

namespace {

using platform::ScreenRect;
using platform::Vec2;

TEST(ResultPlacementTest, TheFirstPlaceClearOfTheArrangementElseTheLeastCovering) {
  const ScreenRect group{{100, 175}, {620, 514}};  // as authored on a 720 × 1280 canvas
  const float topBar = 430;
  const struct Row {
    const char* name;
    Vec2 canvas;
    std::optional<ScreenRect> arrangement;
    Vec2 offset;
  } rows[] = {
      {"nothing known: where authored", {720, 1280}, std::nullopt, {0, 0}},
      {"arrangement high up: where authored", {720, 1280}, ScreenRect{{200, 600}, {500, 800}}, {0, 0}},
      {"arrangement just above: low against the bottom", {720, 1280}, ScreenRect{{210, 370}, {510, 530}}, {0, 24 - 175}},
      {"arrangement on the floor: under the top bar", {720, 1280}, ScreenRect{{150, 0}, {560, 300}},
       {0, 1280 - topBar - 514}},
      {"a wide screen: at a side", {1718, 537}, ScreenRect{{600, 0}, {1100, 537}}, {24 - 100, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const float middle = row.canvas.x / 2 - 360;
    const float bar = row.canvas.x > row.canvas.y ? 160 : topBar;
    const Vec2 d = ResultPlacement::ChooseOffset(group, row.canvas, row.arrangement, bar);
    const ScreenRect at{group.min + d, group.max + d};
    EXPECT_TRUE(at.min.x >= 0 && at.min.y >= 0 && at.max.x <= row.canvas.x && at.max.y <= row.canvas.y - bar)
        << "off the canvas or in the top bar";
    if (row.arrangement) {
      EXPECT_TRUE(at.max.x <= row.arrangement->min.x || row.arrangement->max.x <= at.min.x ||
                  at.max.y <= row.arrangement->min.y || row.arrangement->max.y <= at.min.y)
          << "covers the arrangement";
    }
    if (row.canvas.x == 720) {
      EXPECT_NEAR(d.x, middle + row.offset.x, 1e-3f);
      EXPECT_NEAR(d.y, row.offset.y, 1e-3f);
    } else {
      EXPECT_NEAR(d.x, row.offset.x, 1e-3f) << "the left side, the first of the two";
    }
  }
}

TEST(ResultPlacementTest, WithNoPlaceClearTheLeastCoveringOneWithinTheCanvas) {
  const ScreenRect group{{100, 175}, {620, 514}};
  // An arrangement over nearly the whole canvas: every place covers some of it.
  const ScreenRect arrangement{{0, 100}, {720, 900}};
  const Vec2 d = ResultPlacement::ChooseOffset(group, {720, 1280}, arrangement, 430);
  const ScreenRect at{group.min + d, group.max + d};
  EXPECT_GE(at.min.y, 0);
  EXPECT_LE(at.max.y, 1280 - 430);
  // Low against the bottom covers 100..363 of it; where authored 175..514; under the bar 511..850.
  EXPECT_NEAR(at.min.y, 24, 1e-3f);
}

}  // namespace
