// The built-in player's human hand: its misses (size, spread, seeding), and a stage played
// with it through the real game, where every piece ends off its answer by about what a
// person misses, and a seed plays the same attempt again.
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "autoplay/AutoPlayer.h"
#include "autoplay/HumanHand.h"
#include "autoplay/StageKey.h"
#include "tests/game/puzzle/PuzzleTestSupport.h"
#include "tests/game/stage/StageTestSupport.h"

namespace {

using platform::Vec2;

struct Screen {
  const char* name;
  Vec2 size;
};

class HumanHandDraws : public ::testing::TestWithParam<Screen> {};

TEST_P(HumanHandDraws, MissAboutAQuarterFingerEveryWayAndTurnAFewDegrees) {
  const Vec2 screen = GetParam().size;
  const float quarter = autoplay::HumanHand::FingerPixels(screen) * autoplay::HumanHand::kMissFingers;
  // The finger is measured on the screen's short side, whichever way it is held.
  EXPECT_FLOAT_EQ(autoplay::HumanHand::FingerPixels(screen), std::min(screen.x, screen.y) / 7.0f);
  autoplay::HumanHand hand(2027);
  const int n = 4000;
  double sq = 0, sx = 0, sy = 0, turnSq = 0, turnMax = 0;
  for (int i = 0; i < n; ++i) {
    const Vec2 m = hand.Miss(screen);
    sq += m.x * m.x + m.y * m.y;
    sx += m.x;
    sy += m.y;
    const double t = hand.TurnMiss();
    turnSq += t * t;
    turnMax = std::max(turnMax, std::fabs(t));
  }
  EXPECT_NEAR(std::sqrt(sq / n), quarter, quarter * 0.05) << "root mean square miss";
  EXPECT_LT(std::fabs(sx / n), quarter * 0.1) << "no side preferred";
  EXPECT_LT(std::fabs(sy / n), quarter * 0.1) << "neither up nor down preferred";
  EXPECT_NEAR(std::sqrt(turnSq / n), autoplay::HumanHand::kTurnMissDegrees, 0.3);
  EXPECT_LE(turnMax, autoplay::HumanHand::kTurnMissLimit);
  EXPECT_GT(turnMax, autoplay::HumanHand::kTurnMissLimit - 1) << "the limit is reached, not the whole spread cut short";
}

INSTANTIATE_TEST_SUITE_P(Screens, HumanHandDraws,
                         ::testing::Values(Screen{"Phone", {720, 1280}}, Screen{"Wide", {1920, 1080}},
                                           Screen{"Small", {360, 640}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HumanHandSeeds, OneSeedDrawsTheSameMissesAnotherOthers) {
  auto draws = [](uint32_t seed) {
    autoplay::HumanHand hand(seed);
    std::vector<float> v;
    for (int i = 0; i < 6; ++i) {
      const Vec2 m = hand.Miss({720, 1280});
      v.insert(v.end(), {m.x, m.y, hand.TurnMiss()});
    }
    return v;
  };
  EXPECT_EQ(draws(11), draws(11));
  EXPECT_NE(draws(11), draws(12));
}

// One attempt at one stage of the list, played by the player with the hand given; the
// arrangement as it stood when the finish was pressed (the main models' poses just before
// the objects left the held state).
struct Played {
  autoplay::FinishedRun run;
  std::map<std::string, autoplay::Pose2> arrangement;
};

Played PlayStage(stagetest::StageContent& content, int id, std::optional<uint32_t> humanSeed) {
  content.Set("Settings/StageSettings", {{"_stageIds", {id}}});
  gametest::TempDir state;  // every attempt a player with nothing saved yet
  gametest::ScopedEnv folder("XDG_STATE_HOME", state.Path().string());
  puzzletest::PuzzleGame game(content.Root());
  platform::Random::Seed(99);
  std::FILE* out = std::tmpfile();
  autoplay::AutoPlayer player(game.game.engine,
                              {.mode = autoplay::Mode::Stage, .stages = 1, .humanSeed = humanSeed, .out = out});
  Played p;
  std::map<std::string, autoplay::Pose2> held;
  for (int i = 0; i < 60 * 120 && !player.Done() && !player.Failed(); ++i) {
    game.Frames(1);
    auto* stage = game.game.Scene().FindComponent<BalancingStage>();
    if (!stage) continue;
    bool anyHeld = false;
    for (const auto& o : stage->BalancingObjects())
      if (o && o->PhysicState() == EBObjPhysicState::Ingame) {
        anyHeld = true;
        const platform::Vec3 at = o->MainModelPosition();
        held[o->GetObject().Name()] = {{at.x, at.y}, o->MainModelRotationZ()};
      }
    if (anyHeld) p.arrangement = held;
  }
  std::fclose(out);
  EXPECT_FALSE(player.Failed()) << player.Failure();
  EXPECT_EQ(player.Results().size(), 1u) << "no result within two minutes of game time";
  if (!player.Results().empty()) p.run = player.Results().front();
  EXPECT_EQ(p.run.path, autoplay::StagePathOf(id));
  return p;
}

TEST(HumanHandStage, EveryPieceEndsOffItsAnswerByAboutAMissAndASeedPlaysTheSameAgain) {
  stagetest::StageContent content;
  const int id = 4;  // a box on the post and a plank across it, linked
  autoplay::StageKey key;
  std::string error;
  platform::Resources::SetRoot(content.Root());
  ASSERT_TRUE(autoplay::ReadStageKey(id, key, &error)) << error;

  const Played exact = PlayStage(content, id, std::nullopt);
  const Played human = PlayStage(content, id, 7u);
  const Played again = PlayStage(content, id, 7u);
  const Played other = PlayStage(content, id, 8u);
  ASSERT_TRUE(exact.run.finished && human.run.finished && other.run.finished);
  EXPECT_GE(exact.run.score, 0.99f);

  // Screen pixels per world unit on the stage plane, as the 720-wide phone shows its 10
  // units of play area: the miss in world units is about a quarter finger over that.
  const float quarter = autoplay::HumanHand::FingerPixels({720, 1280}) * autoplay::HumanHand::kMissFingers / 72.0f;
  ASSERT_EQ(human.arrangement.size(), key.objects.size());
  float worst = 0, total = 0;
  for (const auto& o : key.objects) {
    const autoplay::Pose2 at = human.arrangement.at(o.name), want = o.answer;
    const float off = Vec2::Distance(at.at, want.at);
    worst = std::max(worst, off);
    total += off;
    EXPECT_LE(std::fabs(autoplay::AngleDelta(want.degrees, at.degrees)), autoplay::HumanHand::kTurnMissLimit + 0.5f)
        << o.name << " turned further off than a careful person lets pass";
    const autoplay::Pose2 e = exact.arrangement.at(o.name);
    EXPECT_LT(Vec2::Distance(e.at, want.at), 0.02f) << o.name << ": the exact hand builds to a hair";
  }
  EXPECT_GT(total / static_cast<float>(key.objects.size()), 0.1f * quarter) << "the human hand placed to a hair";
  EXPECT_LT(worst, 4 * quarter) << "a miss far beyond a quarter finger";

  EXPECT_EQ(human.run.score, again.run.score) << "one seed, one attempt";
  EXPECT_EQ(human.run.success, again.run.success);
  EXPECT_EQ(human.run.frames, again.run.frames);
  EXPECT_NE(human.run.score, other.run.score) << "another seed misses otherwise";
}

}  // namespace
