// The centre handles' sizes: each is the authored radius, or half the distance to the
// nearest other centre where that is less, never below the least. The layout finds the
// nearest centres by a sweep along x; it must agree with asking every pair.
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "util/HandleLayout.h"

namespace {

using platform::Vec2;

std::vector<float> EveryPair(const std::vector<Vec2>& centres, float authored, float least) {
  std::vector<float> radii(centres.size(), authored);
  for (size_t i = 0; i < centres.size(); ++i) {
    for (size_t j = 0; j < centres.size(); ++j)
      if (i != j) radii[i] = std::min(radii[i], Vec2::Distance(centres[i], centres[j]) * 0.5f);
    radii[i] = std::max(radii[i], std::min(least, authored));
  }
  return radii;
}

TEST(HandleRadiiTest, TheSweepGivesWhatEveryPairGives) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> along(0, 720), up(0, 1280);
  struct Case {
    const char* name;
    std::vector<Vec2> centres;
    float authored, least;
  };
  std::vector<Case> cases = {
      {"none", {}, 60, 24},
      {"one", {{100, 100}}, 60, 24},
      {"two close", {{100, 100}, {130, 100}}, 60, 24},
      {"same x, far apart in y", {{100, 100}, {100, 1000}, {100, 140}}, 60, 24},
      {"closer than the least", {{100, 100}, {110, 100}}, 60, 24},
      {"least above authored", {{100, 100}, {110, 100}}, 20, 24},
      {"a centre off any number", {{100, 100}, {nan, 100}, {140, 100}, {inf, 50}, {120, nan}}, 60, 24},
  };
  Case crowd{"256 at random", {}, 60, 24};
  for (int i = 0; i < 256; ++i) crowd.centres.push_back({along(rng), up(rng)});
  cases.push_back(crowd);
  std::vector<float> radii;
  std::vector<size_t> scratch;
  for (const Case& c : cases) {
    HandleLayout::OwnRadii(c.centres, c.authored, c.least, radii, scratch);
    const std::vector<float> want = EveryPair(c.centres, c.authored, c.least);
    ASSERT_EQ(radii.size(), want.size()) << c.name;
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(radii[i], want[i]) << c.name << ", centre " << i;
  }
}

}  // namespace
