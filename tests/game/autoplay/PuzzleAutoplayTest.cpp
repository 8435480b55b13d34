// The built-in player against the shipped content: from the lobby it enters puzzle mode
// and solves every puzzle of the list through scripted touches alone, one JSON line each.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "autoplay/AutoPlayer.h"
#include "autoplay/PuzzleKey.h"
#include "tests/game/puzzle/PuzzleTestSupport.h"

using namespace puzzletest;

namespace {

TEST(PuzzleAutoplayTest, EveryShippedPuzzleReachesACorrectAnswer) {
  PuzzleGame game;
  std::vector<std::string> list = autoplay::PuzzleListFromContent(nullptr);
  ASSERT_GE(list.size(), 8u);
  std::FILE* out = std::tmpfile();
  autoplay::AutoPlayer player(game.game.engine,
                              {.mode = autoplay::Mode::Puzzle, .stages = static_cast<int>(list.size()), .out = out});
  gametest::LogRecorder log;  // keeps the run's lines off the test output
  for (int i = 0; i < 60 * 60 * 10 && !player.Done() && !player.Failed(); ++i) game.Frames(1);
  ASSERT_FALSE(player.Failed()) << player.Failure();
  ASSERT_EQ(player.Results().size(), list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    const auto& r = player.Results()[i];
    EXPECT_TRUE(r.success) << r.path;
    EXPECT_EQ(r.index, static_cast<int>(i));
    EXPECT_EQ(r.path, list[i]);
    EXPECT_GE(r.score, 0.6f) << r.path;
  }
  EXPECT_EQ(game.Progress().CurrentPuzzleIndex(), 0)
      << "each success moved puzzle play on, past the last back to the first";
  EXPECT_EQ(game.Progress().CurrentStageIndex(), 0) << "puzzles never move stage play on";
  EXPECT_EQ(game.Progress().Progress().puzzle.records.size(), list.size());
  // One JSON line per puzzle on the output.
  std::rewind(out);
  char line[512];
  int lines = 0;
  while (std::fgets(line, sizeof line, out)) {
    std::string l(line);
    EXPECT_EQ(l.rfind(R"({"mode":"puzzle","index":)", 0), 0u) << l;
    EXPECT_NE(l.find(R"("outcome":"success")"), std::string::npos) << l;
    ++lines;
  }
  EXPECT_EQ(lines, static_cast<int>(list.size()));
  std::fclose(out);
  EXPECT_EQ(log.Errors(), std::vector<std::string>{});
}

// At a person's pace (the player in a window) the pieces come to rest elsewhere than at the
// headless pace, and by puzzle 8 the handles of the parked pieces covered the turn handle of
// the pillar above its place ("cannot press a handle of Puzzle_008/LeftPillar"): the piece
// is turned further along the lane instead.
TEST(PuzzleAutoplayTest, APersonsPaceSolvesEveryPuzzleToo) {
  PuzzleGame game;
  std::vector<std::string> list = autoplay::PuzzleListFromContent(nullptr);
  ASSERT_GE(list.size(), 8u);
  std::FILE* out = std::tmpfile();
  autoplay::AutoPlayer player(game.game.engine, {.mode = autoplay::Mode::Puzzle,
                                                 .stages = static_cast<int>(list.size()),
                                                 .paced = true,
                                                 .out = out});
  gametest::LogRecorder log;
  for (int i = 0; i < 60 * 60 * 30 && !player.Done() && !player.Failed(); ++i) game.Frames(1);
  std::fclose(out);
  ASSERT_FALSE(player.Failed()) << player.Failure();
  ASSERT_EQ(player.Results().size(), list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(player.Results()[i].path, list[i]);
    EXPECT_TRUE(player.Results()[i].success) << list[i];
  }
}

// The situation of a person's pace made certain: the wide piece B is parked (first, in the
// low row's middle) right where the turn handle of A shows while A stands above its place,
// so B's move handle, drawn later, covers all of A's turn handle. A must be turned
// elsewhere along the lane and then lowered from above its place.
TEST(PuzzleAutoplayTest, APieceWhoseTurnHandleIsCoveredWhereItStandsIsTurnedElsewhere) {
  const std::vector<BoxPiece> pieces = {
      // The turn marker stands 1.4 above the centre: over the lane (3.1) that is the low
      // park row (4.5), where B waits.
      {.name = "A", .position = {0, 0.3f, 0}, .rotZ = 90, .marker = 1.4f},
      {.name = "B", .position = {1.3f, 0.3f, 0}, .size = {1.4f, 0.6f, 0.6f}},
  };
  PuzzleContent content(std::vector<json>{PuzzleJson(1, pieces, {})});
  PuzzleGame game(content.Root());
  std::FILE* out = std::tmpfile();
  autoplay::AutoPlayer player(game.game.engine, {.mode = autoplay::Mode::Puzzle, .stages = 1, .out = out});
  gametest::LogRecorder log;
  const std::string groups = "UI/Ingame/StuffUIRoot";
  int coveredFrames = 0;
  for (int i = 0; i < 60 * 60 * 5 && !player.Done() && !player.Failed(); ++i) {
    game.Frames(1);
    platform::SceneObject* root = game.Find(groups);
    if (!root || root->Node().ChildCount() != 2) continue;
    platform::SceneNode* turnA = root->Node().Children()[0]->Find("Align/HandleRotationZ");
    platform::SceneNode* moveB = root->Node().Children()[1]->Find("Align/HandleTranslate");
    if (!turnA || !moveB || !turnA->Object().ActiveInHierarchy() || !moveB->Object().ActiveInHierarchy()) continue;
    platform::ScreenRect a = turnA->Object().GetComponent<platform::UiRect>()->OnScreen();
    platform::ScreenRect b = moveB->Object().GetComponent<platform::UiRect>()->OnScreen();
    if (b.Contains(a.min) && b.Contains(a.max)) ++coveredFrames;
  }
  std::fclose(out);
  EXPECT_GT(coveredFrames, 0) << "B's move handle never covered A's turn handle: the case did not arise";
  ASSERT_FALSE(player.Failed()) << player.Failure();
  ASSERT_EQ(player.Results().size(), 1u);
  EXPECT_TRUE(player.Results()[0].success);
  EXPECT_EQ(log.Errors(), std::vector<std::string>{});
}

TEST(PuzzleAutoplayTest, KeysReadTheAuthoredPoseAndOrderSupportsFirst) {
  platform::Resources::SetRoot(gametest::kContent);
  autoplay::PuzzleKey key;
  std::string error;
  ASSERT_TRUE(autoplay::ReadPuzzleKey("Puzzle/Puzzle_005", key, &error)) << error;
  ASSERT_EQ(key.pieces.size(), 4u);
  EXPECT_EQ(key.rootName, "Puzzle_005");
  EXPECT_TRUE(key.pieces[1].useRotationY);
  EXPECT_NEAR(key.pieces[1].angleY, 90, 1e-3f);
  EXPECT_EQ(key.pieces[2].fixture, 1);
  EXPECT_EQ(key.PlacementOrder(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_FALSE(autoplay::ReadPuzzleKey("Puzzle/Nowhere", key, &error));
  EXPECT_NE(error.find("Puzzle/Nowhere"), std::string::npos);
}

}  // namespace
