// The result's show, frame by frame in the real in-game screen: the score counts up to
// exactly its number, the stars fill in order each with its pop and a burst of sparks from
// its own centre, a shower of light follows only three stars, everything settles by game
// time, and nothing of it is left once the result closes (hidden, skipped or left).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/UiParticles.h"
#include "platform/ui/UiRect.h"
#include "scene/IngameSceneUI_Ingame.h"
#include "scene/PlayTexts.h"
#include "scene/ResultStars.h"
#include "scene/UserDataManager.h"
#include "tests/game/puzzle/PuzzleTestSupport.h"

namespace {

constexpr int kFps = 60;

// The number in "정답률 NN%" (-1 when there is none).
int NumberIn(const std::string& text) {
  std::string digits;
  for (char c : text)
    if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
  return digits.empty() ? -1 : std::stoi(digits);
}

class ResultCelebrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.FramesUntil([this] { return game.Shows("UI/Lobby") && !game.Shows("UI/Loading"); }));
    screen = game.main->IngameSceneUI()->IngameUI();
    ASSERT_NE(screen, nullptr);
    game.Find("UI/Lobby")->SetActive(false);
    screen->GetObject().SetActive(true);
    screen->Init({}, {}, {}, {});
    stars = screen->ResultStarsRow();
    ASSERT_NE(stars, nullptr);
    sparks = stars->Sparks.Get();
    ASSERT_NE(sparks, nullptr) << "the sparks layer is wired";
    game.Frames(1);
  }

  platform::Vec2 StarCentre(int i) {
    return stars->Star(i)->GetObject().GetComponent<platform::UiRect>()->OnScreen().Center();
  }
  platform::Vec2 OnScreen(const platform::UiSpark& s) {
    return sparks->GetObject().GetComponent<platform::UiRect>()->ScreenTransform().Apply(s.position);
  }

  puzzletest::PuzzleGame game;
  IngameSceneUI_Ingame* screen = nullptr;
  ResultStars* stars = nullptr;
  platform::UiParticles* sparks = nullptr;
};

TEST_F(ResultCelebrationTest, CountsUpFillsEachStarWithItsBurstAndShowersOnlyOnThree) {
  const struct Row {
    float score;
    int stars;
  } rows[] = {{0.0f, 0}, {0.62f, 1}, {0.777f, 2}, {0.93f, 3}, {1.0f, 3}};
  const int step = static_cast<int>(std::lround(ResultStars::kStepSeconds * kFps));
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.stars << " stars, score " << row.score);
    const int target = IngameSceneUI_Ingame::PercentOf(row.score);
    screen->ShowResultScore(RecordedResult{.score = row.score, .stars = row.stars, .newBest = true});
    std::vector<int> shown, filled, bursts;
    int mostSparks = 0, sparksHigh = 0;
    bool poppedLarger = false;
    for (int frame = 0; frame < 4 * kFps; ++frame) {
      shown.push_back(NumberIn(screen->TXT_ResultScore->Text));
      filled.push_back(stars->FilledCount());
      for (int i = 0; i < ResultStars::kStars; ++i) {
        EXPECT_EQ(stars->Star(i)->Tint, i < stars->FilledCount() ? stars->FilledColor : stars->EmptyColor);
        poppedLarger = poppedLarger || stars->Star(i)->Node().LocalScale().x > 1.2f;
      }
      const int before = stars->BurstCount();
      game.Frames(1);
      bursts.push_back(stars->BurstCount());
      if (stars->BurstCount() > before) {
        // The new burst starts at the centre of the star that just filled.
        const int star = stars->BurstCount() - 1;
        EXPECT_EQ(star, stars->FilledCount() - 1) << "frame " << frame;
        const platform::Vec2 c = StarCentre(star);
        int near = 0;
        for (const platform::UiSpark& s : sparks->Sparks()) {
          const platform::Vec2 p = OnScreen(s);
          near += std::hypot(p.x - c.x, p.y - c.y) < 30;
        }
        EXPECT_GE(near, ResultStars::kBurstSparks) << "the burst of star " << star + 1 << " at frame " << frame;
      }
      mostSparks = std::max(mostSparks, sparks->AliveCount());
      const float panelTop = screen->OBJ_ResultScore->GetComponent<platform::UiRect>()->OnScreen().max.y;
      for (const platform::UiSpark& s : sparks->Sparks()) sparksHigh += OnScreen(s).y > panelTop + 100;
    }
    // The count: from 0, never down, never past its number, on it within its time and
    // staying there.
    EXPECT_EQ(shown.front(), 0);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_EQ(*std::max_element(shown.begin(), shown.end()), target);
    const int countFrames = static_cast<int>(std::ceil(IngameSceneUI_Ingame::kCountUpSeconds * kFps)) + 1;
    EXPECT_EQ(shown[static_cast<size_t>(countFrames)], target);
    if (target > 10) {
      EXPECT_LT(shown[static_cast<size_t>(countFrames / 2)], target) << "it counts, not jumps";
    }
    EXPECT_EQ(screen->TXT_ResultScore->Text, PlayTexts::ResultScore(target));
    // The stars: in order, kStepSeconds apart, the first at once, each with its burst
    // in the frame that follows it.
    for (int k = 0; k < row.stars; ++k) {
      EXPECT_EQ(filled[static_cast<size_t>(k * step)], k + 1) << "star " << k + 1;
      EXPECT_EQ(bursts[static_cast<size_t>(k * step)], k + 1) << "the burst of star " << k + 1;
    }
    EXPECT_EQ(filled.back(), row.stars);
    EXPECT_EQ(stars->BurstCount(), row.stars);
    EXPECT_EQ(poppedLarger, row.stars > 0) << "each filled star swells";
    // The shower: only after three stars, light falling over the screen above the panel.
    EXPECT_EQ(stars->ShowerStarted(), row.stars == 3);
    if (row.stars == 3) {
      EXPECT_GT(mostSparks, 3 * ResultStars::kBurstSparks);
      EXPECT_GT(sparksHigh, 0);
    } else {
      EXPECT_LE(mostSparks, row.stars * ResultStars::kBurstSparks);
      EXPECT_EQ(sparksHigh, 0);
    }
    // Four seconds on, it has all settled: no spark, every star at its own size.
    EXPECT_EQ(sparks->AliveCount(), 0);
    EXPECT_FALSE(screen->ResultCelebrating());
    for (int i = 0; i < ResultStars::kStars; ++i) EXPECT_FLOAT_EQ(stars->Star(i)->Node().LocalScale().x, 1.0f);
    screen->HideResultScore();
  }
}

// Mid-shower, each way the result can close leaves nothing of the show: a tap on the
// screen ends it at once (everything as it ends up), hiding the score (Next, Retry) clears
// it, and so does the screen going (Exit).
TEST_F(ResultCelebrationTest, NothingOfTheShowOutlivesTheResult) {
  bool paused = true;  // outlives each round's pause routine
  const RecordedResult three{.score = 0.95f, .stars = 3, .newBest = true};
  for (const char* way : {"tap", "hide the score", "hide the screen"}) {
    SCOPED_TRACE(way);
    screen->StopAllRoutines();
    screen->GetObject().SetActive(true);
    screen->ShowResultScore(three);
    paused = true;
    screen->StartRoutine([](IngameSceneUI_Ingame* ui, bool* paused) -> platform::Routine {
      platform::Routine wait = ui->WaitResult(2);
      co_await wait;
      *paused = false;
    }(screen, &paused));
    game.Frames(static_cast<int>(ResultStars::kStepSeconds * 2 * kFps) + 6);  // the shower has begun
    ASSERT_TRUE(stars->ShowerStarted());
    ASSERT_GT(sparks->AliveCount(), 0);
    ASSERT_TRUE(game.Shows("UI/Ingame/BTN_SkipResult")) << "the result's pause can be tapped";
    if (std::string(way) == "tap") {
      // Where the arrangement stands, not on a button.
      game.Script().Tap({360, 700});
      game.Play();
      EXPECT_FALSE(paused) << "the tap ended the pause";
      EXPECT_FALSE(game.Shows("UI/Ingame/BTN_SkipResult"));
      EXPECT_EQ(stars->FilledCount(), 3);
      EXPECT_EQ(screen->TXT_ResultScore->Text, PlayTexts::ResultScore(95));
      EXPECT_TRUE(game.Shows("UI/Ingame/OBJ_ResultScore")) << "the score stays";
    } else if (std::string(way) == "hide the score") {
      screen->HideResultScore();
    } else {
      screen->GetObject().SetActive(false);
    }
    EXPECT_EQ(sparks->AliveCount(), 0);
    EXPECT_FALSE(screen->ResultCelebrating());
    for (int i = 0; i < ResultStars::kStars; ++i) EXPECT_FLOAT_EQ(stars->Star(i)->Node().LocalScale().x, 1.0f);
    game.Frames(kFps);
    EXPECT_EQ(sparks->AliveCount(), 0) << "and none comes later";
    screen->GetObject().SetActive(true);
    screen->HideResultScore();
    game.Frames(1);
  }
}

// A paused game holds the show still: it runs on game time.
TEST_F(ResultCelebrationTest, APausedGameHoldsTheShowStill) {
  screen->ShowResultScore(RecordedResult{.score = 0.9f, .stars = 3, .newBest = true});
  game.Frames(10);
  const int shown = NumberIn(screen->TXT_ResultScore->Text), alive = sparks->AliveCount();
  ASSERT_GT(alive, 0);
  game.game.engine.GetTime().SetTimeScale(0);
  game.Frames(kFps);
  EXPECT_EQ(NumberIn(screen->TXT_ResultScore->Text), shown);
  EXPECT_EQ(stars->FilledCount(), 1);
  EXPECT_EQ(sparks->AliveCount(), alive);
  game.game.engine.GetTime().SetTimeScale(1);
  game.Frames(4 * kFps);
  EXPECT_EQ(stars->FilledCount(), 3);
  EXPECT_EQ(sparks->AliveCount(), 0);
}

}  // namespace
