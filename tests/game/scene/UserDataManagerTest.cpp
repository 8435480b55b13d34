// Progress: one index shared by stage and puzzle play, wrapping at the end of its list,
// living as long as the process.
#include <string>

#include <gtest/gtest.h>

#include "platform/resources/Resources.h"
#include "scene/IngameSceneMain.h"
#include "scene/UserDataManager.h"
#include "stage/PuzzleSettings.h"
#include "stage/StageSettings.h"
#include "tests/game/GameTestSupport.h"

using namespace gametest;

namespace {

class UserDataManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { Use(kContent); }
  // The singletons outlive each test, and a test's local TempDir is already destroyed here, so the
  // root must point back at the shipped content.
  void TearDown() override { Use(kContent); }
  // Settings are dropped after the root changes so that the next Instance() call loads from the
  // new root, and Init puts the index back to 0.
  static void Use(const std::filesystem::path& root) {
    platform::Resources::SetRoot(root);
    StageSettings::Unload();
    PuzzleSettings::Unload();
    UserDataManager::Instance().Init();
  }
  // Both ids and puzzles are pasted in as raw JSON, so each must be a complete array. P is the one
  // puzzle written, so a longer puzzle list repeats its path.
  static void WriteSettings(const TempDir& dir, const std::string& ids, const std::string& puzzles) {
    const std::string curve = R"([[{"time": 0, "value": 0}]])";
    dir.Write("Settings/StageSettings.json", R"({"$type": "StageSettings", "_curvesForSuccessShake": )" + curve +
                                                 R"(, "_curvesForDefeatShake": )" + curve + R"(, "_stageIds": )" + ids +
                                                 "}");
    dir.Write("Puzzle/P.json", R"({"name": "P"})");
    dir.Write("Settings/PuzzleSettings.json", R"({"$type": "PuzzleSettings", "_puzzles": )" + puzzles + "}");
  }
};

TEST_F(UserDataManagerTest, ThreeStagesRunZeroOneTwoAndWrapToZero) {
  TempDir content;
  WriteSettings(content, "[5, 9, 14]", R"(["Puzzle/P"])");
  Use(content.Path());
  auto& progress = UserDataManager::Instance();
  ASSERT_EQ(StageSettings::Instance()->StageIds().size(), 3u);
  EXPECT_EQ(progress.CurrentPuzzleIndex(), 0);
  std::vector<int> seen;
  // Four clears over three ids step from 0 to 1 and 2, wrap to 0, then reach 1 again, showing that
  // counting goes on after the wrap.
  for (int i = 0; i < 4; ++i) {
    progress.ClearStage();
    seen.push_back(progress.CurrentPuzzleIndex());
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
}

TEST_F(UserDataManagerTest, ASingleStageKeepsTheIndexAtZeroAndBothModesMoveTheSameIndex) {
  TempDir content;
  WriteSettings(content, "[7]", R"(["Puzzle/P", "Puzzle/P", "Puzzle/P"])");
  Use(content.Path());
  auto& progress = UserDataManager::Instance();
  progress.ClearStage();
  EXPECT_EQ(progress.CurrentPuzzleIndex(), 0);
  progress.ClearPuzzle();
  progress.ClearPuzzle();
  EXPECT_EQ(progress.CurrentPuzzleIndex(), 2);
  // The index stands at 2 from the puzzle list, beyond the one stage id, so this clear must wrap
  // to 0 rather than go on to 3.
  progress.ClearStage();  // past the single stage id
  EXPECT_EQ(progress.CurrentPuzzleIndex(), 0);
  progress.ClearPuzzle();
  EXPECT_EQ(progress.CurrentPuzzleIndex(), 1);
}

// The root is an empty directory, so neither settings file can load. Each clear logs its own error
// once and leaves the index at 0.
TEST_F(UserDataManagerTest, WithoutSettingsAClearLeavesTheIndexAndSaysWhy) {
  TempDir content;
  Use(content.Path());
  auto& progress = UserDataManager::Instance();
  LogRecorder log;
  progress.ClearStage();
  progress.ClearPuzzle();
  EXPECT_EQ(progress.CurrentPuzzleIndex(), 0);
  EXPECT_EQ(log.Count("[StageSettings] 셋팅 정보를 불러오지 못했습니다."), 1);
  EXPECT_EQ(log.Count("[PuzzleSettings] 셋팅 정보를 불러오지 못했습니다."), 1);
}

TEST_F(UserDataManagerTest, ProgressOutlivesTheInGameScene) {
  GameEngine game;
  ASSERT_TRUE(game.engine.LoadSceneNow(1));
  game.Frames(3);
  UserDataManager::Instance().ClearStage();
  // Loading the scene again brings back the lobby state but not the index. Expecting 1 relies on
  // the shipped stage list having more than one id, since a single id would wrap to 0.
  ASSERT_TRUE(game.engine.LoadSceneNow(1));
  game.Frames(3);
  EXPECT_EQ(game.Scene().FindComponent<IngameSceneMain>()->CurrentState(), EIngameSceneState::Lobby);
  EXPECT_EQ(UserDataManager::Instance().CurrentPuzzleIndex(), 1);
}

}  // namespace
