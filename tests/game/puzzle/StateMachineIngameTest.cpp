// Puzzle play from the lobby's puzzle-mode button, frame by frame on a headless engine:
// the start row and the drop, a wrong and a right finish with their results and buttons,
// Next wrapping after the last puzzle, Exit during the drop and after a success, and a
// puzzle that cannot be loaded. Buttons are pressed through scripted touches.
#include <gtest/gtest.h>

#include "puzzle/TouchController.h"
#include "tests/game/puzzle/PuzzleTestSupport.h"

using namespace puzzletest;
using gametest::LogRecorder;
using platform::Vec3;

namespace {

using namespace puzzletest::paths;

// Plays whole rounds by running frames until a condition holds, tapping a button by its path, and
// reading back the machine, the pieces and the player's progress. The fixture's tests share
// content with two puzzles, ids 1 and 2, at progress indexes 0 and 1. A round has a fixed order:
// enter puzzle mode, wait until the pieces can be arranged, place them, press finish, then wait
// out the result before its button can be tapped. The failure suite and the last test build their
// own content and game, because their files must be altered before the game starts.
class StateMachineIngameTest : public ::testing::Test {
 protected:
  void SetUp() override { game = std::make_unique<PuzzleGame>(content.Root()); }
  IngameScene::StateMachine_Ingame* M() { return game->Machine(); }
  // Looks the piece up afresh on each call, because Retry and Next put a new puzzle in place and a
  // stored pointer would still name a piece of the old one. A current puzzle must exist, and the
  // index is not checked.
  Stuff* Piece(int i) { return M()->CurrentPuzzle()->PieceList()[static_cast<size_t>(i)].Stuff.Get(); }
  // Puts every piece of the current puzzle where its template has it.
  void Solve() {
    // Puzzles() returns by value, so this local keeps the list alive for the reference taken from
    // it on the next line.
    const auto all = content.Puzzles();
    const auto& authored = all[static_cast<size_t>(game->Progress().CurrentPuzzleIndex())];
    for (size_t i = 0; i < authored.size(); ++i) {
      Stuff* s = Piece(static_cast<int>(i));
      // RotationZ is absolute, so it does not matter how the piece was lying after the drop.
      s->RotationZ(authored[i].rotZ);
      s->Node().SetPosition(authored[i].position);
    }
    // The finish button opens only after frames have run with the pieces in their new places.
    game->Frames(2);
  }
  void PressFinish() {
    // Ten frames are allowed for the button to open. ASSERT_TRUE returns from this helper alone:
    // if the button stays shut the tap is skipped, and the calling test runs on.
    ASSERT_TRUE(game->FramesUntil([this] { return game->Find(kFinish)->GetComponent<platform::UiButton>()->Interactable(); }, 10));
    game->Tap(kFinish);
  }

  struct Content {
    Content() : files(RowAndSoloPuzzles()) {}
    // The order here must match the order of the puzzles in the content, since Solve picks its
    // entry by CurrentPuzzleIndex: index 0 is the row, index 1 the solo puzzle.
    std::vector<std::vector<BoxPiece>> Puzzles() const { return {RowPuzzle(), SoloPuzzle()}; }
    const std::filesystem::path& Root() const { return files.Root(); }
    PuzzleContent files;
  } content;
  // Declared after content, so it is destroyed before the content it was built from.
  std::unique_ptr<PuzzleGame> game;
};

TEST_F(StateMachineIngameTest, PiecesStartInARowSwitchedOffThenDropForTwoAndAHalfSeconds) {
  ASSERT_TRUE(game->EnterPuzzleMode());
  ASSERT_NE(M()->CurrentPuzzle(), nullptr);
  ASSERT_NE(M()->CurrentPuzzleAnswer(), nullptr);
  EXPECT_EQ(M()->CurrentPuzzleAnswer()->TotalScore(), 3);
  // The tap's release ran a frame after the press: the cover is down, the drop not begun.
  const float xs[] = {-0.3f, 0.0f, 0.3f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Piece(i)->RigidBody()->Node().Position(), Vec3(xs[i], 8.5f, 0)) << i;
    EXPECT_EQ(Piece(i)->PhysicState(), EStuffPhysicState::Disable);
  }
  // The drop begins when the pieces turn from Disable to FullPhysic, so the frame count below must
  // not start before this.
  EXPECT_TRUE(game->FramesUntil([this] { return Piece(0)->PhysicState() == EStuffPhysicState::FullPhysic; }, 3));
  EXPECT_FALSE(game->Shows(kBottom));
  EXPECT_FALSE(game->Shows("UI/Loading"));
  int frames = 0;
  // The condition counts its own calls, so frames ends as the length of the drop: 2.5 s at 60
  // frames a second is 150, give or take 2. If the handles never came, the count would miss that
  // range and the check below would fail.
  game->FramesUntil([&] { return ++frames, game->Shows(kBottom); });
  EXPECT_NEAR(frames, 2.5f * 60, 2) << "the handles come after the drop";
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Piece(i)->PhysicState(), EStuffPhysicState::EditingPosition);
    EXPECT_TRUE(M()->StuffUIList()[static_cast<size_t>(i)]->GetObject().ActiveSelf());
    // The pieces started at 8.5, so a height under 3 can only come from a real fall.
    EXPECT_LT(Piece(i)->RigidBody()->Node().Position().y, 3) << "landed";
  }
}

TEST_F(StateMachineIngameTest, AWrongFinishTopplesEveryPieceAndOffersRetryOnTheSamePuzzle) {
  ASSERT_TRUE(game->EnterPuzzleMode());
  ASSERT_TRUE(game->WaitArranging());
  Solve();
  Piece(1)->RotationZ(200);  // B turned away: 2 of 3 checks, the gauge still opens the finish
  game->Frames(1);
  LogRecorder log;
  PressFinish();
  EXPECT_EQ(log.Count("    <color=#55ff88>[It is Correct]</color> A"), 1);
  EXPECT_EQ(log.Count("    <color=#ff8855>[It is not Correct]</color> B"), 1);
  // Checking stops at the first wrong piece: A is reported right, B wrong, and C gets neither
  // line.
  EXPECT_EQ(log.Count("    <color=#55ff88>[It is Correct]</color> C") + log.Count("    <color=#ff8855>[It is not Correct]</color> C"), 0);
  // FullPhysic frees the turn about Z again, which is what lets the pieces fall over.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Piece(i)->PhysicState(), EStuffPhysicState::FullPhysic);
  EXPECT_TRUE(game->Shows(kDefeat));
  EXPECT_FALSE(game->Shows(kSuccess));
  EXPECT_FALSE(game->Shows(kBottom));
  EXPECT_FALSE(game->Shows("UI/Ingame/StuffUIRoot"));
  // At 60 frames a second the 2 s are 120 frames: after 110 the label must still be there, and
  // after 12 more, 122 in all, it must be gone.
  game->Frames(110);
  EXPECT_TRUE(game->Shows(kDefeat)) << "the result shows for 2 s";
  game->Frames(12);
  EXPECT_FALSE(game->Shows(kDefeat));
  EXPECT_TRUE(game->Shows(kRetry));
  EXPECT_FALSE(game->Shows(kNext));

  // Kept for comparison only. Retry replaces the puzzle, so this pointer must not be followed
  // afterwards.
  Puzzle* before = M()->CurrentPuzzle();
  game->Tap(kRetry);
  EXPECT_NE(M()->CurrentPuzzle(), before);
  EXPECT_EQ(M()->CurrentPuzzle()->Id(), 1) << "the same puzzle again";
  EXPECT_EQ(game->Progress().CurrentPuzzleIndex(), 0);
  EXPECT_FALSE(game->Shows(kRetry));
  EXPECT_EQ(log.Errors(), std::vector<std::string>{});
}

TEST_F(StateMachineIngameTest, ARightFinishKeepsThePiecesStandingAndNextWrapsAfterTheLast) {
  ASSERT_TRUE(game->EnterPuzzleMode());
  // The third round is the one that shows the wrap: after puzzle 2, the last, Next must bring
  // puzzle 1 back.
  for (int id : {1, 2, 1}) {
    ASSERT_TRUE(game->WaitArranging());
    ASSERT_EQ(M()->CurrentPuzzle()->Id(), id);
    Solve();
    // Read before the finish, because a right finish moves the index at once: 0 becomes 1, and 1
    // becomes 0.
    const int index = game->Progress().CurrentPuzzleIndex();
    PressFinish();
    EXPECT_TRUE(game->Shows(kSuccess));
    EXPECT_EQ(game->Progress().CurrentPuzzleIndex(), (index + 1) % 2) << "the outcome stands at once";
    // In CheckScore a piece can move only up and down, with every turn frozen, so it cannot topple
    // while the result shows.
    for (const auto& p : M()->CurrentPuzzle()->PieceList()) EXPECT_EQ(p.Stuff->PhysicState(), EStuffPhysicState::CheckScore);
    // The result takes about 120 frames, so 130 leaves a small margin.
    ASSERT_TRUE(game->FramesUntil([this] { return game->Shows(kNext); }, 130));
    EXPECT_FALSE(game->Shows(kRetry));
    EXPECT_NEAR(Piece(0)->ZAngle(), 0, 0.01f) << "no turn after a right finish";
    game->Tap(kNext);
    EXPECT_EQ(game->Progress().CurrentPuzzleIndex(), (index + 1) % 2) << "Next does not move it again";
  }
}

TEST_F(StateMachineIngameTest, ExitDuringTheDropStopsEverythingAndGoesBackToTheLobby) {
  ASSERT_TRUE(game->EnterPuzzleMode());
  // Thirty frames are half a second, well inside the drop of about 150.
  game->Frames(30);
  platform::SceneObject* puzzle = &M()->CurrentPuzzle()->GetObject();
  // A Ref turns false when its object is destroyed, while the raw pointer would go on looking
  // valid. It has to be taken before Exit, as the machine's own pointer is null afterwards.
  platform::Ref<platform::SceneObject> alive = puzzle;
  LogRecorder log;
  game->Tap(kExit);
  EXPECT_EQ(game->main->CurrentState(), EIngameSceneState::Lobby);
  EXPECT_FALSE(game->Shows("UI/Loading")) << "the lobby takes the cover down";
  EXPECT_FALSE(alive) << "the puzzle is destroyed";
  EXPECT_EQ(M()->CurrentPuzzle(), nullptr);
  EXPECT_EQ(M()->CurrentPuzzleAnswer(), nullptr);
  EXPECT_TRUE(M()->StuffUIList().empty());
  // Long enough to outlast the rest of the drop, so a step of it still running after Exit would
  // bring the screen or the handles back here.
  game->Frames(200);
  EXPECT_FALSE(game->Shows("UI/Ingame"));
  EXPECT_EQ(game->Find("UI/Ingame/StuffUIRoot")->Node().ChildCount(), 0);
  EXPECT_EQ(log.Errors(), std::vector<std::string>{});
  // And in again: a fresh attempt.
  ASSERT_TRUE(game->EnterPuzzleMode());
  ASSERT_TRUE(game->WaitArranging());
}

// Once the finish has decided, the outcome stands whichever screen Exit is pressed on: the
// result label or the offer of Next.
TEST_F(StateMachineIngameTest, ExitAfterASuccessKeepsItOnEveryScreen) {
  // Ten frames after the finish the result label is still up; after 130 it has given way to Next.
  for (int frames : {10, 130}) {
    SCOPED_TRACE(frames);
    game->Progress().Init();  // the player starts over: nothing cleared
    ASSERT_TRUE(game->EnterPuzzleMode());
    ASSERT_TRUE(game->WaitArranging());
    ASSERT_EQ(M()->CurrentPuzzle()->Id(), 1);
    Solve();
    PressFinish();
    game->Frames(frames);
    EXPECT_EQ(game->Shows(kNext), frames > 120);
    game->Tap(kExit);
    ASSERT_EQ(game->main->CurrentState(), EIngameSceneState::Lobby);
    EXPECT_EQ(game->Progress().CurrentPuzzleIndex(), 1);
    EXPECT_EQ(game->Progress().CurrentStageIndex(), 0) << "a puzzle never moves stage play on";
    ASSERT_TRUE(game->EnterPuzzleMode());
    ASSERT_TRUE(game->WaitArranging());
    EXPECT_EQ(M()->CurrentPuzzle()->Id(), 2) << "puzzle play continues after the cleared one";
    // Leaves for the lobby, where the next pass has to start.
    game->Tap(kExit);
  }
}

TEST_F(StateMachineIngameTest, TheScreensButtonsBelongToTheMachineThatIsCurrent) {
  ASSERT_TRUE(game->EnterPuzzleMode());
  // Rebinding by another user of the screen is undone when puzzle play begins again.
  game->main->IngameSceneUI()->IngameUI()->Init(nullptr, nullptr, nullptr, nullptr);
  game->Tap(kExit);
  EXPECT_EQ(game->main->CurrentState(), EIngameSceneState::Ingame) << "the stray binding does nothing";
  // Exit is unbound at this point, so the state is changed directly. Entering from the lobby is
  // what binds the buttons again.
  game->main->ChangeState(EIngameSceneState::Lobby);
  ASSERT_TRUE(game->EnterPuzzleMode());
  game->Tap(kExit);
  EXPECT_EQ(game->main->CurrentState(), EIngameSceneState::Lobby);
}

struct BrokenCase {
  const char* name;
  std::function<void(PuzzleContent&)> damage;
  // Compared as a whole list, so the lines must come in this order with no others among them.
  std::vector<std::string> errors;
};

// GoogleTest calls this to print the parameter; without it a failing case would be shown as raw
// bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class LoadPuzzleFailureTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(LoadPuzzleFailureTest, LogsItsLineAndGoesBackToTheLobbyWithTheCoverDown) {
  PuzzleContent content(std::vector<json>{PuzzleJson(1, RowPuzzle(), {})});
  // The damage must be done before the game is built on this content, so that the game meets the
  // altered files.
  GetParam().damage(content);
  PuzzleGame game(content.Root());
  ASSERT_TRUE(game.FramesUntil([&] { return game.Shows("UI/Lobby") && !game.Shows("UI/Loading"); }));
  // Started once the lobby is up, so the list holds only what the tap on puzzle mode causes.
  LogRecorder log;
  game.Tap("UI/Lobby/BTN_PuzzleMode");
  game.Frames(3);
  EXPECT_EQ(log.Errors(), GetParam().errors);
  EXPECT_EQ(game.main->CurrentState(), EIngameSceneState::Lobby);
  EXPECT_FALSE(game.Shows("UI/Loading"));
  EXPECT_EQ(game.Machine()->CurrentPuzzle(), nullptr);
  EXPECT_EQ(game.Find("UI/Ingame/OBJ_Gauge/RTF_GaugeMask")->GetComponent<platform::UiRect>()->Size.x, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadPuzzleFailureTest,
    ::testing::Values(
        BrokenCase{"NoPuzzles",
                   [](PuzzleContent& c) {
                     // The settings file itself is valid and merely lists nothing. The settings
                     // report that first, then LoadPuzzle adds its own line.
                     c.Write("Settings/PuzzleSettings.json", R"({"$type": "PuzzleSettings", "_puzzles": []})");
                   },
                   {"[PuzzleSettings.GetCurrentPuzzle] there are no puzzles in the settings",
                    "[StateMachine_Ingame.LoadPuzzle] 퍼즐 템플릿을 찾을 수 없습니다."}},
        BrokenCase{"NoPuzzleOnTheRoot",
                   [](PuzzleContent& c) { c.Write("Puzzle/Test_1.json", R"({"name": "NotAPuzzle"})"); },
                   {"[ObjectUtil.Instantiate] 해당 컴포넌트를 찾을 수 없습니다. type: Puzzle",
                    "[StateMachine_Ingame.LoadPuzzle] 퍼즐 불러오기에 실패했습니다."}}),
    [](const ::testing::TestParamInfo<BrokenCase>& i) { return std::string(i.param.name); });

TEST(StateMachineIngameGroupsTest, WithoutAHandleGroupTemplateThePuzzleIsPlayedWithoutHandles) {
  PuzzleContent content(std::vector<json>{PuzzleJson(1, RowPuzzle(), {})});
  // The settings still load, but hold no template for a handle group.
  content.Write("Settings/StuffSettings.json", R"({"$type": "StuffSettings", "_stuffs": []})");
  PuzzleGame game(content.Root());
  ASSERT_TRUE(game.FramesUntil([&] { return game.Shows("UI/Lobby") && !game.Shows("UI/Loading"); }));
  LogRecorder log;
  game.Tap("UI/Lobby/BTN_PuzzleMode");
  ASSERT_TRUE(game.WaitArranging());
  // Logged once for the whole puzzle, not once for each of its three pieces. Unlike the failures
  // above, this one does not send the player back to the lobby.
  EXPECT_EQ(log.Count("[StateMchine_Ingame.LoadPuzzle] 물체의 UI 추가에 실패했습니다."), 1);
  EXPECT_EQ(game.main->CurrentState(), EIngameSceneState::Ingame);
  EXPECT_TRUE(game.Machine()->StuffUIList().empty());
  EXPECT_NE(game.Machine()->CurrentPuzzleAnswer(), nullptr) << "the gauge still follows the pieces";
}

}  // namespace
