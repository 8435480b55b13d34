// The stage map, through the real in-game scene as a player reaches it: from the lobby's
// button, a tile for every stage (and, on the other tab, every puzzle) with its number and
// best stars, locked beyond the first one not cleared; a tap on a tile plays it, one on a
// locked tile does nothing; the arrows move the focus, Enter plays, Escape goes back.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/input/Keys.h"
#include "scene/StateMachine_IngameWithStage.h"
#include "scene/StateMachine_Lobby.h"
#include "tests/game/puzzle/PuzzleTestSupport.h"

using namespace puzzletest::paths;

namespace {

constexpr const char* kMapButton = "UI/Lobby/BTN_StageMap";
constexpr const char* kMap = "UI/Map";

class StageMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game = std::make_unique<puzzletest::PuzzleGame>();
    ASSERT_TRUE(game->FramesUntil([this] { return game->Shows(kLobby) && !game->Shows(kLoading); }));
    stageIds = StageSettings::Get()->StageIds();
  }
  void TearDown() override { game.reset(); }
  IngameSceneUI_Map* Map() { return game->main->IngameSceneUI()->MapUI(); }
  MapTile* Tile(int i) { return Map()->Tiles()[static_cast<size_t>(i)].Get(); }
  void TapTile(int i) {
    game->Script().Tap(Tile(i)->GetObject().GetComponent<platform::UiRect>()->OnScreen().Center());
    game->Play();
  }
  void Press(platform::Key key) {
    platform::Keyboard::Push(key);
    game->Frames(1);
  }
  IngameScene::StateMachine_IngameWithStage* StagePlay() {
    return static_cast<IngameScene::StateMachine_IngameWithStage*>(
        game->main->FindStateMachine(EIngameSceneState::IngameWithStage));
  }
  int FocusedTile() {
    for (size_t i = 0; i < Map()->Tiles().size(); ++i)
      if (Map()->Focus()->Focused() == Map()->Tiles()[i]->BTN_Tile.Get()) return static_cast<int>(i);
    return -1;
  }

  std::unique_ptr<puzzletest::PuzzleGame> game;
  std::vector<int> stageIds;
};

TEST_F(StageMapTest, TilesShowEveryStageWithItsBestStarsAndLockBeyondTheFirstUncleared) {
  auto& progress = game->Progress();
  progress.RecordStage(stageIds[0], 0.95f, true);
  progress.RecordStage(stageIds[1], 0.65f, true);
  progress.RecordStage(stageIds[3], 0.8f, true);  // cleared out of order: 3 is still the first not cleared
  game->Tap(kMapButton);
  ASSERT_TRUE(game->Shows(kMap));
  EXPECT_FALSE(game->Shows(kLobby));
  ASSERT_EQ(Map()->Tiles().size(), stageIds.size());
  const struct {
    int stars;
    bool locked;
  } expected[] = {{3, false}, {1, false}, {0, false}, {2, true}, {0, true}};
  for (int i = 0; i < static_cast<int>(stageIds.size()); ++i) {
    SCOPED_TRACE(i);
    const auto& want = expected[std::min(i, 4)];
    EXPECT_EQ(Tile(i)->Number(), i + 1);
    EXPECT_EQ(Tile(i)->TXT_Number->Text, std::to_string(i + 1));
    EXPECT_EQ(Tile(i)->Stars(), i < 4 ? want.stars : 0);
    EXPECT_EQ(Tile(i)->Locked(), i < 4 ? want.locked : true);
    EXPECT_EQ(Tile(i)->BTN_Tile->Interactable(), !Tile(i)->Locked());
    EXPECT_EQ(Tile(i)->OBJ_Lock->ActiveSelf(), Tile(i)->Locked());
  }
  EXPECT_EQ(FocusedTile(), 2) << "the focus waits on the stage to play next";

  // A locked tile takes no tap; an open one plays its stage.
  TapTile(5);
  EXPECT_TRUE(game->Shows(kMap));
  EXPECT_EQ(game->main->CurrentState(), EIngameSceneState::Lobby);
  TapTile(1);
  EXPECT_EQ(game->main->CurrentState(), EIngameSceneState::IngameWithStage);
  EXPECT_FALSE(game->Shows(kMap));
  ASSERT_TRUE(game->FramesUntil([this] { return StagePlay()->CurrentStage() != nullptr; }, 60));
  EXPECT_EQ(StagePlay()->CurrentStage()->Id(), stageIds[1]);
  EXPECT_EQ(progress.CurrentStageIndex(), 1);
  // Back in the lobby, Start goes on at the first stage not cleared, not the one replayed.
  ASSERT_TRUE(game->FramesUntil([this] { return game->Shows(kBottom); }, 900));
  game->Tap(kExit);
  ASSERT_TRUE(game->FramesUntil([this] { return game->Shows(kLobby) && !game->Shows(kLoading); }, 10));
  EXPECT_FALSE(game->Shows(kMap));
  game->Tap("UI/Lobby/BTN_TabToStart");
  ASSERT_TRUE(game->FramesUntil([this] { return StagePlay()->CurrentStage() != nullptr; }, 60));
  EXPECT_EQ(StagePlay()->CurrentStage()->Id(), stageIds[2]);
}

TEST_F(StageMapTest, ThePuzzleTabListsThePuzzlesAndPlaysThePickedOne) {
  auto& progress = game->Progress();
  progress.RecordPuzzle("Puzzle/Puzzle_001", 0.8f, true);
  game->Tap(kMapButton);
  game->Tap("UI/Map/BTN_PuzzleTab");
  const size_t puzzles = PuzzleSettings::Get()->PuzzleList().size();
  ASSERT_EQ(Map()->Tiles().size(), puzzles);
  EXPECT_EQ(Map()->TXT_Title->Text, "퍼즐");
  EXPECT_EQ(Tile(0)->Stars(), 2);
  EXPECT_FALSE(Tile(1)->Locked());
  EXPECT_TRUE(Tile(2)->Locked());
  game->Tap("UI/Map/BTN_StageTab");
  EXPECT_EQ(Map()->Tiles().size(), stageIds.size()) << "and back to the stages";
  EXPECT_EQ(Map()->TXT_Title->Text, "스테이지");
  game->Tap("UI/Map/BTN_PuzzleTab");
  TapTile(1);
  EXPECT_EQ(game->main->CurrentState(), EIngameSceneState::Ingame);
  ASSERT_TRUE(game->WaitArranging());
  EXPECT_EQ(game->Machine()->CurrentPuzzle()->Id(), 2);
  EXPECT_EQ(progress.CurrentPuzzleIndex(), 1);
  EXPECT_EQ(progress.CurrentStageIndex(), 0) << "the stages' place is their own";
}

TEST_F(StageMapTest, ArrowsMoveTheFocusEnterPlaysAndEscapeGoesBack) {
  game->Progress().RecordStage(stageIds[0], 0.9f, true);
  game->Progress().RecordStage(stageIds[1], 0.9f, true);
  game->Tap(kMapButton);
  ASSERT_EQ(FocusedTile(), 2);
  Press(platform::Key::Right);
  // Tile 4 is locked: the focus does not go there (with the tiles shrunk to fit the whole
  // list, the puzzle tab above to the right may take it), and is put back for what follows.
  EXPECT_NE(FocusedTile(), 3) << "tile 4 is locked";
  Map()->Focus()->Focus(Tile(2)->BTN_Tile.Get());
  Press(platform::Key::Down);
  EXPECT_EQ(FocusedTile(), 2) << "so is the row below";
  Press(platform::Key::Left);
  EXPECT_EQ(FocusedTile(), 1);
  Press(platform::Key::Up);
  EXPECT_EQ(Map()->Focus()->Focused(), Map()->BTN_StageTab.Get()) << "above the first row: the tabs";
  Press(platform::Key::Down);
  Press(platform::Key::Right);
  EXPECT_EQ(FocusedTile(), 2) << "down onto the tiles again";
  Press(platform::Key::Escape);
  EXPECT_FALSE(game->Shows(kMap));
  EXPECT_TRUE(game->Shows(kLobby));
  EXPECT_EQ(game->main->CurrentState(), EIngameSceneState::Lobby);
  EXPECT_FALSE(game->game.engine.QuitRequested()) << "Escape in the map goes back, it does not quit";

  game->Tap(kMapButton);
  EXPECT_EQ(FocusedTile(), 2) << "a new visit starts at the stage to play next";
  Press(platform::Key::Left);
  Press(platform::Key::Left);
  EXPECT_EQ(FocusedTile(), 0);
  Press(platform::Key::Enter);
  EXPECT_EQ(game->main->CurrentState(), EIngameSceneState::IngameWithStage);
  ASSERT_TRUE(game->FramesUntil([this] { return StagePlay()->CurrentStage() != nullptr; }, 60));
  EXPECT_EQ(StagePlay()->CurrentStage()->Id(), stageIds[0]);
}

}  // namespace
