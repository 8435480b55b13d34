// The arithmetic of the answer checks, as tables: angular distance across 0/360, the
// angle score around its tolerance, and the two halves of the support-fixture score.
#include <cmath>

#include <gtest/gtest.h>

#include "puzzle/PuzzleAnswerData.h"

namespace {

// The three values are handed to the functions directly, so the tables hold whatever the settings
// in the content say.
constexpr float kM = 0.6f;  // Star1Percent as shipped
constexpr float kT = 15;    // SuccessAngleY/Z as shipped
constexpr float kS = 0.05f; // SuccessSupportFixtureDistance as shipped

TEST(PuzzleScoreTest, AngularDistanceTakesTheShorterArc) {
  const struct {
    float answer, current, distance;
  } cases[] = {
      {350, 10, 20}, {10, 350, 20}, {0, 360, 0}, {360, 0, 0}, {0, 180, 180},
      {90, 270, 180}, {45, 50, 5},  {1, 359, 2}, {200, 10, 170},
  };
  // For 350 against 10 the plain difference is 340, more than half a turn, so the distance is 360
  // - 340 = 20.
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(PuzzleScore::AngularDistance(c.answer, c.current), c.distance)
        << c.answer << " against " << c.current;
}

TEST(PuzzleScoreTest, AngleScoreFallsFromOneThroughTheMinimumAtTheToleranceToZero) {
  const struct {
    float d, score;
    bool correct;
  } cases[] = {
      {0, 1, true},         {7.5f, 0.8f, true}, {15, 0.6f, true},   // exactly the minimum: correct
      {15.001f, 0.59999f, false}, {97.5f, 0.3f, false}, {180, 0, false},
  };
  // Two slopes meet at the tolerance: 1 - 0.4 * 7.5 / 15 = 0.8 inside it, and 0.6 * (180 - 97.5) /
  // 165 = 0.3 beyond it.
  for (const auto& c : cases) {
    float s = PuzzleScore::Angle(c.d, kT, kM);
    EXPECT_NEAR(s, c.score, 1e-4f) << "off by " << c.d;
    EXPECT_EQ(kM <= s, c.correct) << "off by " << c.d;
  }
  // Being correct is decided by kM <= score, so a result rounded just below the minimum would turn
  // a correct answer wrong.
  EXPECT_EQ(PuzzleScore::Angle(15, kT, kM), kM) << "the edge of the tolerance is the minimum, exactly";
}

TEST(PuzzleScoreTest, DirectionThresholdTakesTheSettingAsRadians) {
  EXPECT_NEAR(PuzzleScore::DirectionThreshold(20), 1 + std::cos(20.0f), 1e-6f);
  EXPECT_NEAR(PuzzleScore::DirectionThreshold(20), 1.408f, 1e-3f) << "not 1 + cos 20° = 1.940";
}

TEST(PuzzleScoreTest, SupportFixtureHalves) {
  float d = PuzzleScore::DirectionThreshold(20);
  // The dot values are shifted up by 1, so they run from 0 for opposite to 2 for equal directions.
  const struct {
    const char* what;
    float dot, half;
  } directions[] = {
      {"matching", 2, 0.5f}, {"reversed", 0, 0}, {"at the threshold", d, 0.5f * kM}, {"square", 1, 0.5f * (1 / d) * kM},
  };
  for (const auto& c : directions)
    EXPECT_NEAR(0.5f * PuzzleScore::Direction(c.dot, d, kM), c.half, 1e-5f) << c.what;

  const struct {
    const char* what;
    float length, half;
  } distances[] = {
      {"as recorded", 1, 0.5f},
      {"much nearer", 0.1f, 0.5f},
      {"0.025 beyond", 1.025f, 0.4f},
      {"at the tolerance", 1.05f, 0.5f * kM},
      {"0.525 beyond", 1.525f, 0.15f},
      {"1 beyond", 2, 0},
      {"far beyond", 9, 0},
  };
  // Being nearer costs nothing. At 0.525 beyond, the score is 0.6 * (1 - 0.525) / (1 - 0.05) =
  // 0.3, and its half is 0.15.
  for (const auto& c : distances)
    EXPECT_NEAR(PuzzleScore::DistanceHalf(c.length, 1, kS, kM), c.half, 1e-5f) << c.what;
}

}  // namespace
