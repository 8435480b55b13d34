// Where the result goes: at the bottom where it is authored when that is clear of the
// arrangement, else low against the bottom, under the top bar, or at a side of a wide
// screen; with no place clear, the one that covers least of it; never off the canvas nor
// into the top bar.
#include <optional>
#include <vector>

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

// A group of two parts (the score panel over the verdict, as authored on a 720 × 1280
// canvas under a top bar of 230): together where one place keeps both clear; apart, each in
// a room of its own and at most a little smaller, where the arrangement leaves no room for
// both; beside a panel of the top bar that must stay seen; and where nothing is clear, the
// whole group where it covers least.
TEST(ResultPlacementTest, APanelAndAVerdictTooLargeTogetherTakeARoomEach) {
  const std::vector<ScreenRect> parts = {{{100, 337}, {620, 487}}, {{100, 175}, {620, 325}}};
  const Vec2 canvas{720, 1280};
  const float topBar = 230;
  const ScreenRect answer{{480, 865}, {700, 1130}};
  const struct Row {
    const char* name;
    std::vector<ScreenRect> keepClear;
    bool together;
    bool clear;
  } rows[] = {
      {"a low arrangement: together above it", {{{200, 0}, {500, 170}}}, true, true},
      {"a tall arrangement: panel and verdict apart", {{{225, 209}, {548, 780}}}, false, true},
      {"a tall one, with the answer panel: one beside the panel, one under the arrangement",
       {{{210, 209}, {532, 767}}, answer}, false, true},
      {"a wall of pieces: nowhere clear", {{{0, 0}, {720, 1050}}}, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<ResultPlacement::PartPlace> at = ResultPlacement::PlaceParts(parts, canvas, row.keepClear, topBar);
    ASSERT_EQ(at.size(), parts.size());
    std::vector<ScreenRect> placed;
    for (size_t i = 0; i < parts.size(); ++i) {
      const Vec2 c = parts[i].Center() + at[i].offset, half = parts[i].Size() * (0.5f * at[i].scale);
      placed.push_back({c - half, c + half});
      EXPECT_GE(at[i].scale, ResultPlacement::kSmallestScale);
      EXPECT_LE(at[i].scale, 1.0f);
      EXPECT_TRUE(placed[i].min.x >= -0.5f && placed[i].min.y >= -0.5f && placed[i].max.x <= canvas.x + 0.5f &&
                  placed[i].max.y <= canvas.y - topBar + 0.5f)
          << "part " << i << " off the canvas or in the top bar";
    }
    auto apart = [](const ScreenRect& a, const ScreenRect& b) {
      return a.max.x <= b.min.x || b.max.x <= a.min.x || a.max.y <= b.min.y || b.max.y <= a.min.y;
    };
    EXPECT_EQ(at[0].offset == at[1].offset && at[0].scale == 1 && at[1].scale == 1, row.together);
    EXPECT_TRUE(apart(placed[0], placed[1])) << "the parts over each other";
    bool clear = true;
    for (const ScreenRect& p : placed)
      for (const ScreenRect& k : row.keepClear) clear = clear && apart(p, k);
    EXPECT_EQ(clear, row.clear);
  }
}

}  // namespace
