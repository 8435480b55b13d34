// The answer of a puzzle recorded from its authored pose, scored and checked: the check
// count and its log line, every information line of the finish walk, where the walk
// stops, and the physics state every piece is handed.
#include <gtest/gtest.h>

#include "platform/resources/ObjectBuilder.h"
#include "puzzle/PuzzleAnswer.h"
#include "tests/game/puzzle/PuzzleTestSupport.h"

using namespace puzzletest;
using gametest::LogRecorder;

namespace {

// Builds small puzzles in a headless game, lets a PuzzleAnswer record their authored pose, then
// moves pieces and compares score, verdict, log lines and physics states with exact expectations.
// The order of calls matters: Init records the pose, GetCurrentScore measures the live pose and
// sets the pass flags, and CheckAnswer walks the pieces by those flags. A test therefore moves
// pieces after Init and scores again before it checks. A LogRecorder is created just before the
// call whose lines are wanted, which keeps earlier output out of the comparison.
class PuzzleAnswerTest : public ::testing::Test {
 protected:
  // Three pieces in a tower: B rests on A (and turns about Y), C on B.
  Puzzle* Build(const std::vector<BoxPiece>& pieces, const std::vector<Entry>& entries) {
    platform::Template t(PuzzleJson(1, pieces, entries), "test");
    platform::SceneObject* root = platform::Instantiate(t, game.Scene());
    // Null when the template could not be instantiated.
    return root ? root->GetComponent<Puzzle>() : nullptr;
  }
  // The pieces are 0.6 high with centres at 0.3, 0.9 and 1.5, so each stands exactly on the one
  // below. The entries match the pieces by position, and a fixture is the index of the supporting
  // piece.
  Puzzle* Tower() {
    return Build({{.name = "A", .position = {0, 0.3f, 0}}, {.name = "B", .position = {0, 0.9f, 0}, .rotY = 30},
                  {.name = "C", .position = {0.1f, 1.5f, 0}}},
                 {{}, {.fixture = 0, .useY = true}, {.fixture = 1}});
  }
  // Counts from 0 while the log lines count from 1, so Piece(p, 1) is the piece logged as [2].
  static Stuff* Piece(Puzzle* p, int i) { return p->PieceList()[static_cast<size_t>(i)].Stuff.Get(); }
  static std::vector<EStuffPhysicState> States(Puzzle* p) {
    std::vector<EStuffPhysicState> out;
    for (const auto& piece : p->PieceList()) out.push_back(piece.Stuff->PhysicState());
    return out;
  }
  // Keeps plain log lines in the order they came; warnings and errors are left out.
  static std::vector<std::string> Infos(const LogRecorder& log) {
    std::vector<std::string> out;
    for (const auto& l : log.lines)
      if (l.type == platform::LogType::Log) out.push_back(l.condition);
    return out;
  }

  gametest::GameEngine game;
};

// A piece has one check for its Z angle, one more if it rests on another and one more if its Y
// angle is used. "Both" has 3 and "Neither" has 1, which makes 4.
TEST_F(PuzzleAnswerTest, CountsOneCheckPerPartAndLogsTheTotal) {
  Puzzle* p = Build({{.name = "Both", .position = {0, 0.9f, 0}}, {.name = "Neither", .position = {0, 0.3f, 0}}},
                    {{.fixture = 1, .useY = true}, {}});
  ASSERT_NE(p, nullptr);
  LogRecorder log;
  PuzzleAnswer answer;
  answer.Init(&p->PieceList());
  EXPECT_EQ(answer.TotalScore(), 4);
  // The recorded answer is the support's position minus the piece's own: 0.3 - 0.9 in single
  // precision prints as -0.59999996. The numbers in brackets are the piece and its support.
  EXPECT_EQ(log.Count("[1 -> 2] _answer: (0, -0.59999996, 0),  dist: 0.59999996"), 1) << ::testing::PrintToString(Infos(log));
  EXPECT_EQ(Infos(log).back(), "Total Score: 4");
}

TEST_F(PuzzleAnswerTest, TheAuthoredPoseScoresOneAndEveryPieceIsCorrect) {
  Puzzle* p = Tower();
  ASSERT_NE(p, nullptr);
  PuzzleAnswer answer;
  answer.Init(&p->PieceList());
  // Also sets the flags that CheckAnswer reads below, so this line cannot be dropped or moved
  // after it.
  EXPECT_FLOAT_EQ(answer.GetCurrentScore(), 1);
  LogRecorder log;
  EXPECT_TRUE(answer.CheckAnswer());
  // Each piece logs its own lines, then those of the piece it rests on.
  std::vector<std::string> expected = {
      "    [1] SupportFixture SUCCESS", "    [1] Angle Y SUCCESS", "    [1] Angle Z SUCCESS",
      "    <color=#55ff88>[It is Correct]</color> A",
      "    [2] SupportFixture SUCCESS", "    [2] Angle Y SUCCESS", "    [2] Angle Z SUCCESS",
      "    [1] SupportFixture SUCCESS", "    [1] Angle Y SUCCESS", "    [1] Angle Z SUCCESS",
      "    <color=#55ff88>[It is Correct]</color> B",
      "    [3] SupportFixture SUCCESS", "    [3] Angle Y SUCCESS", "    [3] Angle Z SUCCESS",
      "    [2] SupportFixture SUCCESS", "    [2] Angle Y SUCCESS", "    [2] Angle Z SUCCESS",
      "    <color=#55ff88>[It is Correct]</color> C",
  };
  EXPECT_EQ(Infos(log), expected);
  EXPECT_EQ(States(p), std::vector<EStuffPhysicState>(3, EStuffPhysicState::CheckScore));
}

TEST_F(PuzzleAnswerTest, TheSecondWrongStopsTheWalkAndEveryPieceTopples) {
  Puzzle* p = Tower();
  ASSERT_NE(p, nullptr);
  PuzzleAnswer answer;
  answer.Init(&p->PieceList());
  // Turned after Init, so the recorded answer still holds the authored angle of 0.
  Piece(p, 1)->RotationZ(40);
  EXPECT_LT(answer.GetCurrentScore(), 1);
  LogRecorder log;
  EXPECT_FALSE(answer.CheckAnswer());
  std::vector<std::string> expected = {
      "    [1] SupportFixture SUCCESS", "    [1] Angle Y SUCCESS", "    [1] Angle Z SUCCESS",
      "    <color=#55ff88>[It is Correct]</color> A",
      "    [2] SupportFixture SUCCESS", "    [2] Angle Y SUCCESS", "    <color=#ff0000>[2] Angle Z Fail</color>",
      "    <color=#ff8855>[It is not Correct]</color> B",
  };
  // B fails on a check of its own, so the lines of A, which it rests on, are not repeated under
  // it.
  EXPECT_EQ(Infos(log), expected) << "nothing for the third piece";
  // A passed, yet it is handed the same state as the others: one wrong piece decides for the whole
  // puzzle.
  EXPECT_EQ(States(p), std::vector<EStuffPhysicState>(3, EStuffPhysicState::FullPhysic));
}

TEST_F(PuzzleAnswerTest, APieceIsWrongWhenWhatItRestsOnIsWrong) {
  // C comes first and passes its own checks; B, which it rests on, is turned away.
  Puzzle* p = Build({{.name = "C", .position = {0, 0.9f, 0}}, {.name = "B", .position = {0, 0.3f, 0}}},
                    {{.fixture = 1}, {}});
  ASSERT_NE(p, nullptr);
  PuzzleAnswer answer;
  answer.Init(&p->PieceList());
  Piece(p, 1)->RotationZ(90);
  // Called only to refresh the flags after the turn; the score itself is not of interest here.
  answer.GetCurrentScore();
  LogRecorder log;
  EXPECT_FALSE(answer.CheckAnswer());
  // The walk ends at C, the first in the list, so the last line names C although the failed angle
  // is B's.
  EXPECT_EQ(Infos(log).back(), "    <color=#ff8855>[It is not Correct]</color> C");
  // B's failure is logged once, as part of C's check, since the walk never comes to B itself.
  EXPECT_EQ(log.Count("    <color=#ff0000>[2] Angle Z Fail</color>"), 1);
}

TEST_F(PuzzleAnswerTest, FlagsStartFalseSoAnUnscoredCheckFailsTheFirstPiece) {
  Puzzle* p = Tower();
  ASSERT_NE(p, nullptr);
  PuzzleAnswer answer;
  answer.Init(&p->PieceList());
  LogRecorder log;
  EXPECT_FALSE(answer.CheckAnswer());
  // A rests on nothing and does not use its Y angle, so those two lines report success even
  // without a score; the Z flag is the one still false.
  EXPECT_EQ(Infos(log), (std::vector<std::string>{"    [1] SupportFixture SUCCESS", "    [1] Angle Y SUCCESS",
                                                  "    <color=#ff0000>[1] Angle Z Fail</color>",
                                                  "    <color=#ff8855>[It is not Correct]</color> A"}));
}

TEST_F(PuzzleAnswerTest, ScoresFollowTheLivePose) {
  Puzzle* p = Tower();
  ASSERT_NE(p, nullptr);
  PuzzleAnswer answer;
  answer.Init(&p->PieceList());  // 1 + 3 + 2 = 6 checks
  ASSERT_EQ(answer.TotalScore(), 6);
  Piece(p, 0)->RotationZ(7.5f);  // A's Z check: 0.8
  // The score is the mean of all checks: five full ones and one of 0.8 give 5.8 / 6, about 0.967.
  EXPECT_NEAR(answer.GetCurrentScore(), (5 + 0.8f) / 6, 1e-5f);
  // Set back to the authored angle so that the next step has only one check below full.
  Piece(p, 0)->RotationZ(0);
  // B's Y turn counts from 0 in play: 15 is its tolerance away from the authored 30.
  Piece(p, 1)->RotationY(15);
  EXPECT_NEAR(answer.GetCurrentScore(), (5 + 0.6f) / 6, 1e-4f);
  // C lifted 0.025 beyond its recorded distance from B: its distance half is 0.4.
  Piece(p, 1)->RotationY(15);
  Piece(p, 2)->Node().SetPosition({0.1f, 1.525f, 0});
  // The two turns of 15 add up to the authored 30, so B's Y check is full again. C's check is half
  // direction and half distance: 0.5 + 0.4 = 0.9.
  EXPECT_NEAR(answer.GetCurrentScore(), (5 + 0.9f) / 6, 1e-3f);
}

TEST_F(PuzzleAnswerTest, WithoutDataItScoresZeroAndFailsQuietly) {
  const std::vector<PuzzlePiece> none;
  // The cast is needed because all elements of a braced list in a range-for must have one type,
  // and a bare nullptr is not a pointer to a vector.
  for (const std::vector<PuzzlePiece>* list : {static_cast<const std::vector<PuzzlePiece>*>(nullptr), &none}) {
    LogRecorder log;
    PuzzleAnswer answer;
    answer.Init(list);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"[PuzzleAnswer.Init] 초기화 인자가 잘못되었습니다."});
    EXPECT_EQ(answer.GetCurrentScore(), 0);
    EXPECT_FALSE(answer.CheckAnswer());
    // The one line is the error from Init; neither the score nor the check adds another.
    EXPECT_EQ(log.lines.size(), 1u) << "nothing logged twice";
  }
  Puzzle* p = Tower();
  PuzzleAnswer released;
  released.Init(&p->PieceList());
  // Released after a valid Init, so the zero score and failed check below come from the release
  // and not from bad input.
  released.Release();
  EXPECT_EQ(released.GetCurrentScore(), 0);
  EXPECT_FALSE(released.CheckAnswer());
  EXPECT_EQ(States(p), std::vector<EStuffPhysicState>(3, EStuffPhysicState::Disable)) << "no piece is touched";
}

}  // namespace
