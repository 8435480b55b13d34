// The built-in player against the shipped stages, one row per stage of the list: started
// from the lobby in a game whose list holds that stage alone, it builds the answer through
// the HUDs by scripted touches only and finishes in the top band, and the arrangement stands
// when the success show drops it. (The whole list in one run, Next after Next, is the
// command line's check, cli.autoplay_stages.)
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "autoplay/AutoPlayer.h"
#include "autoplay/Outline.h"
#include "autoplay/StageKey.h"
#include "tests/game/puzzle/PuzzleTestSupport.h"
#include "tests/game/stage/StageTestSupport.h"

namespace {

// Read straight from the file: the table is made before any test runs.
std::vector<int> ShippedStageIds() {
  std::ifstream in(POISE_SOURCE_DIR "/content/Settings/StageSettings.json");
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  std::vector<int> ids;
  if (doc.is_object() && doc.contains("_stageIds") && doc["_stageIds"].is_array())
    for (const auto& id : doc["_stageIds"])
      if (id.is_number_integer()) ids.push_back(id.get<int>());
  return ids;
}

class StageAutoplayTest : public ::testing::TestWithParam<int> {
 protected:
  stagetest::StageContent content;
};

TEST_P(StageAutoplayTest, BuildsTheAnswerByTouchAndTheArrangementStands) {
  const int id = GetParam();
  content.Set("Settings/StageSettings", {{"_stageIds", {id}}});
  puzzletest::PuzzleGame game(content.Root());
  std::FILE* out = std::tmpfile();
  autoplay::AutoPlayer player(game.game.engine, {.mode = autoplay::Mode::Stage, .stages = 1, .out = out});
  gametest::LogRecorder log;
  // While the pieces are held for arranging, none is ever pushed into another.
  float deepest = 0;
  for (int i = 0; i < 60 * 120 && !player.Done() && !player.Failed(); ++i) {
    game.Frames(1);
    auto* stage = game.game.Scene().FindComponent<BalancingStage>();
    if (!stage) continue;
    std::vector<std::vector<autoplay::Polygon>> held;
    for (const auto& o : stage->BalancingObjects())
      if (o && o->PhysicState() == EBObjPhysicState::Ingame) held.push_back(autoplay::OutlineOf(o->GetObject()));
    for (size_t a = 0; a < held.size(); ++a)
      for (size_t b = a + 1; b < held.size(); ++b)
        for (float depth : {0.02f, 0.05f, 0.1f, 0.2f})
          if (!autoplay::Apart(held[a], held[b], -depth)) deepest = std::max(deepest, depth);
  }
  EXPECT_LT(deepest, 0.05f) << "pieces pressed into each other while arranged";
  ASSERT_FALSE(player.Failed()) << player.Failure();
  ASSERT_EQ(player.Results().size(), 1u) << "no result within two minutes of game time";
  const autoplay::FinishedRun& r = player.Results()[0];
  EXPECT_EQ(r.id, id);
  EXPECT_EQ(r.path, autoplay::StagePathOf(id));
  EXPECT_GE(r.score, 0.9f) << "the top band, whose chance is 1";
  EXPECT_TRUE(r.success) << "the answer arrangement fell apart in the success show";
  std::rewind(out);
  char line[512] = {};
  ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);
  EXPECT_EQ(std::string(line).rfind(R"({"mode":"stage","index":0,"id":)" + std::to_string(id) + ",", 0), 0u) << line;
  std::fclose(out);
  EXPECT_EQ(log.Errors(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Shipped, StageAutoplayTest, ::testing::ValuesIn(ShippedStageIds()),
                         [](const auto& info) { return "Stage_" + std::to_string(info.param); });

TEST(StageAutoplayList, TwelveOrMoreStagesFromOneObjectToSixOrMore) {
  std::vector<int> ids = ShippedStageIds();
  ASSERT_GE(ids.size(), 12u);
  platform::Resources::SetRoot(gametest::kContent);
  size_t first = 0, most = 0;
  for (size_t i = 0; i < ids.size(); ++i) {
    autoplay::StageKey key;
    std::string error;
    ASSERT_TRUE(autoplay::ReadStageKey(ids[i], key, &error)) << error;
    for (const auto& o : key.objects) EXPECT_TRUE(o.answered) << key.path << ": " << o.name;
    if (i == 0) first = key.objects.size();
    most = std::max(most, key.objects.size());
  }
  EXPECT_EQ(first, 1u);
  EXPECT_GE(most, 6u);
}

}  // namespace
