// Progress: a place of its own per mode, wrapping at the end of its list; the best result of
// every stage and puzzle cleared; kept in the state folder across launches, written
// atomically; an unsound file moved aside with a warning and what was sound kept; a folder
// that cannot be written: play goes on in memory, said once.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/resources/Resources.h"
#include "scene/IngameSceneMain.h"
#include "scene/StarRating.h"
#include "scene/StateMachine_IngameWithStage.h"
#include "scene/UserDataManager.h"
#include "stage/PuzzleSettings.h"
#include "stage/StageSettings.h"
#include "tests/game/GameTestSupport.h"
#include "tests/game/puzzle/PuzzleTestSupport.h"

using namespace gametest;

namespace {

class UserDataManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { Use(kContent); }
  void TearDown() override { Use(kContent); }
  static void Use(const std::filesystem::path& root) { platform::Resources::SetRoot(root); }
  // The progress of the test's game, read from the state folder on this first use.
  UserDataManager& Progress() { return UserDataManager::Of(engine); }
  static void WriteSettings(const TempDir& dir, const std::string& ids, const std::string& puzzles) {
    const std::string curve = R"([[{"time": 0, "value": 0}]])";
    dir.Write("Settings/StageSettings.json", R"({"$type": "StageSettings", "_curvesForSuccessShake": )" + curve +
                                                 R"(, "_curvesForDefeatShake": )" + curve + R"(, "_stageIds": )" + ids +
                                                 "}");
    dir.Write("Puzzle/P.json", R"({"name": "P"})");
    dir.Write("Puzzle/Q.json", R"({"name": "Q"})");
    dir.Write("Settings/PuzzleSettings.json", R"({"$type": "PuzzleSettings", "_puzzles": )" + puzzles + "}");
  }
  // A state folder of the test's own, and the progress file in it.
  std::filesystem::path UseStateFolder() {
    env.emplace("XDG_STATE_HOME", state.Path().string());
    return state.Path() / "poise" / "progress.json";
  }
  static std::vector<std::filesystem::path> Aside(const std::filesystem::path& file) {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(file.parent_path()))
      if (e.path().filename().string().rfind("progress.json.bad-", 0) == 0) out.push_back(e.path());
    return out;
  }

  TempDir state;
  std::optional<ScopedEnv> env;
  platform::Engine engine;
};

TEST_F(UserDataManagerTest, EachModeWrapsItsOwnPlaceAndNeverMovesTheOther) {
  TempDir content;
  WriteSettings(content, "[5, 9, 14]", R"(["Puzzle/P", "Puzzle/Q"])");
  Use(content.Path());
  auto& progress = Progress();
  ASSERT_EQ(StageSettings::Get()->StageIds().size(), 3u);
  std::vector<int> stages, puzzles;
  for (int i = 0; i < 4; ++i) {
    progress.ClearStage();
    stages.push_back(progress.CurrentStageIndex());
    puzzles.push_back(progress.CurrentPuzzleIndex());
  }
  EXPECT_EQ(stages, (std::vector<int>{1, 2, 0, 1}));
  EXPECT_EQ(puzzles, (std::vector<int>{0, 0, 0, 0})) << "stages never move the puzzles";
  progress.ClearPuzzle();
  EXPECT_EQ(progress.CurrentPuzzleIndex(), 1);
  EXPECT_EQ(progress.CurrentStageIndex(), 1) << "a puzzle never moves the stage on";
  progress.ClearPuzzle();
  EXPECT_EQ(progress.CurrentPuzzleIndex(), 0);
  // Cleared entries are kept by id and path, whatever the place.
  EXPECT_NE(progress.StageRecord(5), nullptr);
  EXPECT_NE(progress.StageRecord(14), nullptr);
  EXPECT_NE(progress.PuzzleRecord("Puzzle/Q"), nullptr);
  EXPECT_EQ(progress.PuzzleRecord("Puzzle/Nowhere"), nullptr);
}

TEST_F(UserDataManagerTest, StartContinuesAtTheFirstUnclearedEntry) {
  TempDir content;
  WriteSettings(content, "[5, 9, 14]", R"(["Puzzle/P", "Puzzle/Q"])");
  Use(content.Path());
  auto& progress = Progress();
  EXPECT_EQ(progress.StageToContinue(), 0);
  progress.RecordStage(5, 0.8f, true);
  progress.RecordStage(14, 0.8f, true);
  progress.SelectStage(2);
  EXPECT_EQ(progress.StageToContinue(), 1) << "9 is the first not cleared";
  progress.RecordStage(9, 0.7f, false);
  EXPECT_EQ(progress.StageToContinue(), 1) << "a defeat clears nothing";
  progress.RecordStage(9, 0.7f, true);
  EXPECT_EQ(progress.StageToContinue(), 2) << "all cleared: where play stands";
  EXPECT_EQ(progress.PuzzleToContinue(), 0);
}

TEST_F(UserDataManagerTest, TheBestSuccessIsKeptAndToldWhenBeaten) {
  auto& progress = Progress();
  struct Step {
    float score;
    bool success;
    int stars;
    bool newBest;
    float best;  // on record afterwards; -1: nothing
  } steps[] = {
      {0.95f, false, 0, false, -1},  // a defeat records nothing, however high
      {0.70f, true, 1, true, 0.70f},  // the first success is a new best
      {0.65f, true, 1, false, 0.70f},
      {0.80f, true, 2, true, 0.80f},
      {0.80f, true, 2, false, 0.80f},  // equal is not better
      {0.93f, true, 3, true, 0.93f},
      {0.99f, false, 0, false, 0.93f},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.score << (s.success ? " success" : " defeat"));
    const PlayRecord* before = progress.StageRecord(3);
    const float previous = before ? before->bestScore : 0;
    RecordedResult r = progress.RecordStage(3, s.score, s.success);
    EXPECT_FLOAT_EQ(r.score, s.score);
    EXPECT_EQ(r.stars, s.stars);
    EXPECT_EQ(r.newBest, s.newBest);
    EXPECT_EQ(r.hadBest, before != nullptr);
    if (before) {
      EXPECT_FLOAT_EQ(r.previousBest, previous);
    }
    const PlayRecord* after = progress.StageRecord(3);
    if (s.best < 0) {
      EXPECT_EQ(after, nullptr);
    } else {
      ASSERT_NE(after, nullptr);
      EXPECT_FLOAT_EQ(after->bestScore, s.best);
    }
  }
  EXPECT_EQ(progress.StageRecord(3)->bestStars, 3);
  EXPECT_EQ(progress.PuzzleRecord("Puzzle/Puzzle_001"), nullptr) << "the modes keep apart";
}

TEST_F(UserDataManagerTest, StarsFollowTheSettingsBands) {
  PuzzleSettings bands;  // 0.6, 0.75, 0.9
  const struct {
    float score;
    int stars;
  } rows[] = {{0.2f, 1}, {0.6f, 1}, {0.7499f, 1}, {0.75f, 2}, {0.8999f, 2}, {0.9f, 3}, {1.0f, 3}};
  for (const auto& row : rows) EXPECT_EQ(StarsFor(row.score, bands), row.stars) << row.score;
}

TEST_F(UserDataManagerTest, WithoutSettingsAClearLeavesTheIndexAndSaysWhy) {
  TempDir content;
  Use(content.Path());
  auto& progress = Progress();
  LogRecorder log;
  progress.ClearStage();
  progress.ClearPuzzle();
  EXPECT_EQ(progress.CurrentStageIndex(), 0);
  EXPECT_EQ(progress.CurrentPuzzleIndex(), 0);
  EXPECT_EQ(log.Count("[StageSettings] 셋팅 정보를 불러오지 못했습니다."), 1);
  EXPECT_EQ(log.Count("[PuzzleSettings] 셋팅 정보를 불러오지 못했습니다."), 1);
}

TEST_F(UserDataManagerTest, ProgressOutlivesTheInGameScene) {
  GameEngine game;
  ASSERT_TRUE(game.engine.LoadSceneNow(1));
  game.Frames(3);
  UserDataManager::Of(game.engine).ClearStage();
  ASSERT_TRUE(game.engine.LoadSceneNow(1));
  game.Frames(3);
  EXPECT_EQ(game.Scene().FindComponent<IngameSceneMain>()->CurrentState(), EIngameSceneState::Lobby);
  EXPECT_EQ(UserDataManager::Of(game.engine).CurrentStageIndex(), 1);
}

// Each engine's game has progress of its own: what one plays moves nothing in another that
// already runs, and a fresh engine reads what was saved, as a new launch does.
TEST_F(UserDataManagerTest, EachEnginesGameHasItsOwnProgress) {
  UseStateFolder();
  platform::Engine other;
  UserDataManager& here = Progress();
  UserDataManager& there = UserDataManager::Of(other);
  ASSERT_NE(&here, &there);
  EXPECT_EQ(&UserDataManager::Of(engine), &here) << "one per engine";
  here.ClearStage();
  here.ClearStage();
  EXPECT_EQ(here.CurrentStageIndex(), 2);
  EXPECT_EQ(there.CurrentStageIndex(), 0) << "the other game was read before these were played";
  platform::Engine next;
  EXPECT_EQ(UserDataManager::Of(next).CurrentStageIndex(), 2);
}

// What one launch saved, the next reads: a real engine, after the progress is read again
// as a new launch reads it, starts at the stage after the three cleared ones.
TEST_F(UserDataManagerTest, SavedProgressSurvivesARestart) {
  const std::filesystem::path file = UseStateFolder();
  auto& progress = Progress();
  for (int i = 0; i < 3; ++i) {
    progress.RecordStage(StageSettings::Get()->StageIds()[static_cast<size_t>(i)], 0.8f + 0.05f * i, true);
    progress.ClearStage();
  }
  progress.RecordPuzzle("Puzzle/Puzzle_001", 0.7f, true);
  progress.ClearPuzzle();
  const SavedProgress saved = progress.Progress();
  ASSERT_TRUE(std::filesystem::is_regular_file(file));
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
      << "progress is private";

  LogRecorder log;
  puzzletest::PuzzleGame game;  // a new launch: its game reads the saved progress
  EXPECT_EQ(UserDataManager::Of(game.game.engine).Progress(), saved);
  EXPECT_EQ(log.CountContaining("[UserDataManager", platform::LogType::Warning), 0);
  ASSERT_TRUE(game.FramesUntil([&] { return game.Shows("UI/Lobby") && !game.Shows("UI/Loading"); }));
  game.Tap("UI/Lobby/BTN_TabToStart");
  auto* stagePlay = static_cast<IngameScene::StateMachine_IngameWithStage*>(
      game.main->FindStateMachine(EIngameSceneState::IngameWithStage));
  ASSERT_TRUE(game.FramesUntil([&] { return stagePlay->CurrentStage() != nullptr; }, 60));
  EXPECT_EQ(stagePlay->CurrentStage()->Id(), StageSettings::Get()->StageIds()[3]);
}

// Each unsound file: one warning naming it and what is wrong, the file moved aside whole,
// what was sound kept, and a sound file saved in its place.
TEST_F(UserDataManagerTest, AnUnsoundFileIsMovedAsideAndPlayGoesOnWithWhatWasSound) {
  const std::string good = R"("records": {"1": {"bestScore": 0.9, "bestStars": 3}})";
  enum class Plant { Text, Folder, Fifo, Huge };
  const struct Row {
    const char* name;
    Plant plant;
    std::string text;
    const char* problem;  // in the warning
    int keptStageRecords;
    int stagePlace;
  } rows[] = {
      {"cut short", Plant::Text, R"({"version": 1, "stage": {"current": 2, "reco)", "not JSON", 0, 0},
      {"empty", Plant::Text, "", "empty", 0, 0},
      {"garbage", Plant::Text, "\x7f\x01garbage\xff\xfe", "not JSON", 0, 0},
      {"no version", Plant::Text, R"({"stage": {"current": 2}})", "no version", 0, 0},
      {"another version", Plant::Text, R"({"version": 7, "stage": {"current": 2}})", "version 7", 0, 0},
      {"place beyond the list", Plant::Text, R"({"version": 1, "stage": {"current": 99, )" + good + "}}",
       "stage.current: 99", 1, 0},
      {"negative place", Plant::Text, R"({"version": 1, "stage": {"current": -1, )" + good + "}}",
       "stage.current: -1", 1, 0},
      {"score above 1", Plant::Text,
       R"({"version": 1, "stage": {"current": 2, "records": {"1": {"bestScore": 0.9, "bestStars": 3}, "2": {"bestScore": 1.5, "bestStars": 3}}}})",
       "stage.records[\"2\"].bestScore", 1, 2},
      {"seven stars", Plant::Text,
       R"({"version": 1, "stage": {"current": 2, "records": {"1": {"bestScore": 0.9, "bestStars": 7}, "2": {"bestScore": 0.8, "bestStars": 2}}}})",
       "stage.records[\"1\"].bestStars", 1, 2},
      {"a key that is no id", Plant::Text,
       R"({"version": 1, "stage": {"current": 1, "records": {"abc": {"bestScore": 0.9, "bestStars": 3}, "1": {"bestScore": 0.9, "bestStars": 3}}}})",
       "stage.records[\"abc\"]", 1, 1},
      {"a folder", Plant::Folder, "", "a folder", 0, 0},
      {"a named pipe", Plant::Fifo, "", "a named pipe", 0, 0},
      {"far too large", Plant::Huge, "", "more than", 0, 0},
  };
  const std::filesystem::path file = UseStateFolder();
  std::filesystem::create_directories(file.parent_path());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove_all(file.parent_path());
    std::filesystem::create_directories(file.parent_path());
    switch (row.plant) {
      case Plant::Text: std::ofstream(file, std::ios::binary) << row.text; break;
      case Plant::Folder: std::filesystem::create_directories(file / "inside"); break;
      case Plant::Fifo: ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); break;
      case Plant::Huge:
        std::ofstream(file, std::ios::binary).flush();
        std::filesystem::resize_file(file, 64ull << 20);
        break;
    }
    LogRecorder log;
    platform::Engine launch;  // a new launch reads the file
    auto& progress = UserDataManager::Of(launch);
    ASSERT_EQ(log.CountContaining("[UserDataManager.Load]", platform::LogType::Warning), 1);
    std::string warning;
    for (const auto& l : log.lines)
      if (l.condition.find("[UserDataManager.Load]") != std::string::npos) warning = l.condition;
    EXPECT_NE(warning.find(file.string()), std::string::npos) << warning;
    EXPECT_NE(warning.find(row.problem), std::string::npos) << warning;
    EXPECT_NE(warning.find("moved aside to progress.json.bad-"), std::string::npos) << warning;
    const auto aside = Aside(file);
    ASSERT_EQ(aside.size(), 1u);
    if (row.plant == Plant::Text) {
      EXPECT_EQ(ReadFile(aside[0]), row.text) << "moved whole, never rewritten";
    }
    EXPECT_EQ(progress.Progress().stage.records.size(), static_cast<size_t>(row.keptStageRecords));
    EXPECT_EQ(progress.CurrentStageIndex(), row.stagePlace);
    // What was kept is saved soundly under the file's own name, and reads back without a word.
    ASSERT_TRUE(std::filesystem::is_regular_file(file));
    const SavedProgress kept = progress.Progress();
    LogRecorder again;
    progress.Load();
    EXPECT_EQ(again.CountContaining("[UserDataManager", platform::LogType::Warning), 0);
    EXPECT_EQ(progress.Progress(), kept);
    // And the game plays on.
    progress.ClearStage();
    EXPECT_EQ(progress.CurrentStageIndex(), row.stagePlace + 1);
  }
}

// A folder that cannot be written (its parent is a file, as read-only or full would refuse
// too): play goes on in memory, said once for all the saves that fail.
TEST_F(UserDataManagerTest, AnUnwritableFolderKeepsPlayGoingAndSaysSoOnce) {
  std::ofstream(state.Path() / "not-a-folder") << "x";
  ScopedEnv blocked("XDG_STATE_HOME", (state.Path() / "not-a-folder" / "state").string());
  LogRecorder log;
  auto& progress = Progress();
  for (int i = 0; i < 3; ++i) {
    progress.RecordStage(StageSettings::Get()->StageIds()[static_cast<size_t>(i)], 0.9f, true);
    progress.ClearStage();
  }
  EXPECT_EQ(progress.CurrentStageIndex(), 3) << "play goes on";
  EXPECT_EQ(log.CountContaining("[UserDataManager.Save] progress cannot be saved", platform::LogType::Warning), 1);
  EXPECT_EQ(log.Errors(), std::vector<std::string>{});
}

// A kill at any moment of a save leaves the old file or the new one, never a part: a child
// saves over and over, and is killed at a moment of its own each round.
TEST_F(UserDataManagerTest, AKillDuringASaveLeavesTheOldOrTheNewFile) {
  const std::filesystem::path file = UseStateFolder();
  auto& progress = Progress();
  progress.ClearStage();  // a first sound file
  ASSERT_TRUE(std::filesystem::is_regular_file(file));
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      for (int i = 0;; ++i) {
        progress.RecordStage(1000 + i, 0.8f, true);  // a bigger file every time
        progress.ClearStage();
        if (i == 0) {
          // The first save is done: from here the kill may come at any moment of one.
          [[maybe_unused]] ssize_t n = ::write(ready[1], "x", 1);
          ::close(ready[1]);
        }
      }
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the child saved nothing";
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(300 + 900 * round));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ProgressRead read = ReadSavedProgress(file, 0, 0);
    EXPECT_TRUE(read.found);
    EXPECT_EQ(read.problem, "") << "a broken file after a kill";
    EXPECT_TRUE(Aside(file).empty());
  }
  // Temporary files a kill left behind are not progress: the next launch reads the file.
  LogRecorder log;
  progress.Load();
  EXPECT_EQ(log.CountContaining("[UserDataManager", platform::LogType::Warning), 0);
  EXPECT_GT(progress.Progress().stage.records.size(), 1u);
}

}  // namespace
