// Keyboard play, through the window's event path: SDL key events pushed into the real
// window (SDL's offscreen driver, asked for by name, so no display is needed) become key
// presses there, and the frame services hand them to the shortcuts the in-game scene's
// content puts on its buttons. A table, per screen, of what each key does — and of what a
// key must leave alone — in puzzle play, and one in stage play. Then Escape in the lobby
// through the whole window loop: the run ends as it does when the window is closed.
#include <SDL.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/app/AppRunner.h"
#include "platform/app/Window.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/math/Random.h"
#include "platform/render/EglContext.h"
#include "scene/StateMachine_IngameWithStage.h"
#include "stage/StageSettings.h"
#include "tests/game/puzzle/PuzzleTestSupport.h"
#include "tests/game/stage/StageTestSupport.h"
#include "tests/support/OffscreenWindow.h"

using namespace puzzletest;
using namespace puzzletest::paths;
using gametest::LogRecorder;

namespace {

enum class Screen { Lobby, LobbyUnderCover, Dropping, Arranging, ArrangingSolved, ShowingResult, Success, Defeat };
enum class Outcome { StartsStagePlay, Quits, BackToLobby, Finishes, NextPuzzle, SamePuzzleAgain, Nothing };

const char* NameOf(Screen s) {
  switch (s) {
    case Screen::Lobby: return "lobby";
    case Screen::LobbyUnderCover: return "lobby under the loading cover";
    case Screen::Dropping: return "pieces dropping";
    case Screen::Arranging: return "arranging, finish not yet open";
    case Screen::ArrangingSolved: return "arranging, finish open";
    case Screen::ShowingResult: return "result showing";
    case Screen::Success: return "success, Next shown";
    case Screen::Defeat: return "defeat, Retry shown";
  }
  return "?";
}

// The real window, whose event path turns SDL's key events into presses.
class KeyWindowTest : public testsupport::OffscreenWindowTest<> {
 protected:
  void SetUp() override { OpenWindow(); }
  void TearDown() override { CloseWindow(); }

  // The key goes down and up in SDL's queue; the window handles it at the next poll.
  void PressKey(SDL_Keycode sym) {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      SDL_Event e{};
      e.type = type;
      e.key.keysym.sym = sym;
      SDL_PushEvent(&e);
    }
    window->PollEvents();
  }
  // The next game is a new player's: its state folder holds nothing saved yet.
  void NewPlayer() {
    stateEnv.reset();
    state = std::make_unique<testsupport::TempDir>();
    stateEnv.emplace("XDG_STATE_HOME", state->Path().string());
  }

  std::unique_ptr<testsupport::TempDir> state;
  std::optional<testsupport::ScopedEnv> stateEnv;
};

class KeyboardPlayTest : public KeyWindowTest {
 protected:
  void TearDown() override {
    game.reset();
    KeyWindowTest::TearDown();
  }

  IngameScene::StateMachine_Ingame* M() { return game->Machine(); }
  EIngameSceneState State() { return game->main->CurrentState(); }
  platform::UiButton* FinishButton() { return game->Find(kFinish)->GetComponent<platform::UiButton>(); }
  // Puts every piece of the current puzzle where its template has it.
  void Solve() {
    const auto authored = game->Progress().CurrentPuzzleIndex() == 0 ? RowPuzzle() : SoloPuzzle();
    const auto& pieces = M()->CurrentPuzzle()->PieceList();
    for (size_t i = 0; i < authored.size(); ++i) {
      pieces[i].Stuff->RotationZ(authored[i].rotZ);
      pieces[i].Stuff->Node().SetPosition(authored[i].position);
    }
    game->Frames(2);
  }
  void WaitFinishOpen() {
    ASSERT_TRUE(game->FramesUntil([this] { return FinishButton()->Interactable(); }, 10));
  }

  // A fresh game brought to `screen` by touches and by placing pieces, as the puzzle tests do.
  void Reach(Screen screen) {
    game.reset();
    NewPlayer();
    game = std::make_unique<PuzzleGame>(content.Root());
    window->UpdateScreen(game->game.engine.GetScreen());
    ASSERT_TRUE(game->FramesUntil([this] { return game->Shows(kLobby) && !game->Shows(kLoading); }));
    if (screen == Screen::Lobby) return;
    if (screen == Screen::LobbyUnderCover) {
      game->main->IngameSceneUI()->EnableLoading(true);
      game->Frames(1);
      return;
    }
    ASSERT_TRUE(game->EnterPuzzleMode());
    if (screen == Screen::Dropping) {
      ASSERT_FALSE(game->Shows(kBottom));
      return;
    }
    ASSERT_TRUE(game->WaitArranging());
    if (screen == Screen::Arranging) {
      // Every piece turned away from the answer: the gauge stays below the finish mark.
      for (const PuzzlePiece& piece : M()->CurrentPuzzle()->PieceList()) piece.Stuff->RotationZ(180);
      game->Frames(2);
      ASSERT_FALSE(FinishButton()->Interactable());
      return;
    }
    Solve();
    if (screen == Screen::Defeat) M()->CurrentPuzzle()->PieceList()[1].Stuff->RotationZ(200);
    WaitFinishOpen();
    if (screen == Screen::ArrangingSolved) return;
    game->Tap(kFinish);
    if (screen == Screen::ShowingResult) {
      ASSERT_TRUE(game->Shows(kSuccess));
      return;
    }
    ASSERT_TRUE(game->FramesUntil([this, screen] { return game->Shows(screen == Screen::Defeat ? kRetry : kNext); }, 130));
  }

  // What a player sees, for "nothing happened".
  std::string Snapshot() {
    std::string s = ToString(State());
    for (const char* path : {kLobby, kLoading, kBottom, kNext, kRetry, kSuccess, kDefeat})
      s += std::string(" ") + path + "=" + (game->Shows(path) ? "shown" : "hidden");
    s += " puzzle=" + std::to_string(reinterpret_cast<uintptr_t>(M() ? M()->CurrentPuzzle() : nullptr));
    return s + (game->game.engine.QuitRequested() ? " quit" : "");
  }

  PuzzleContent content{RowAndSoloPuzzles()};
  std::unique_ptr<PuzzleGame> game;
};

TEST_F(KeyboardPlayTest, EachKeyPressesWhatATapWouldOnEachScreen) {
  struct Row {
    Screen screen;
    SDL_Keycode key;
    Outcome outcome;
  } rows[] = {
      // Start enters stage play, which takes the cover down once its first stage is ready.
      {Screen::Lobby, SDLK_RETURN, Outcome::StartsStagePlay},
      {Screen::Lobby, SDLK_SPACE, Outcome::StartsStagePlay},
      {Screen::Lobby, SDLK_ESCAPE, Outcome::Quits},
      {Screen::LobbyUnderCover, SDLK_RETURN, Outcome::Nothing},
      {Screen::LobbyUnderCover, SDLK_ESCAPE, Outcome::Nothing},
      {Screen::Dropping, SDLK_RETURN, Outcome::Nothing},
      {Screen::Dropping, SDLK_ESCAPE, Outcome::BackToLobby},
      {Screen::Arranging, SDLK_RETURN, Outcome::Nothing},
      {Screen::Arranging, SDLK_ESCAPE, Outcome::BackToLobby},
      {Screen::ArrangingSolved, SDLK_RETURN, Outcome::Finishes},
      {Screen::ArrangingSolved, SDLK_SPACE, Outcome::Finishes},
      {Screen::ShowingResult, SDLK_RETURN, Outcome::Nothing},
      {Screen::Success, SDLK_RETURN, Outcome::NextPuzzle},
      {Screen::Success, SDLK_ESCAPE, Outcome::BackToLobby},
      {Screen::Defeat, SDLK_SPACE, Outcome::SamePuzzleAgain},
      {Screen::Defeat, SDLK_KP_ENTER, Outcome::SamePuzzleAgain},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(NameOf(row.screen)) + ", " + SDL_GetKeyName(row.key));
    Reach(row.screen);
    if (HasFatalFailure()) return;
    const std::string before = Snapshot();
    Puzzle* puzzle = M() ? M()->CurrentPuzzle() : nullptr;
    const int index = game->Progress().CurrentPuzzleIndex();
    LogRecorder log;
    PressKey(row.key);
    switch (row.outcome) {
      case Outcome::StartsStagePlay: {
        EXPECT_TRUE(game->FramesUntil([&] { return State() == EIngameSceneState::IngameWithStage; }, 3));
        auto* stagePlay = static_cast<IngameScene::StateMachine_IngameWithStage*>(
            game->main->FindStateMachine(EIngameSceneState::IngameWithStage));
        EXPECT_TRUE(game->FramesUntil([&] { return stagePlay->CurrentStage() && !game->Shows(kLoading); }, 60))
            << "the first stage is played and the cover taken down";
        ASSERT_NE(stagePlay->CurrentStage(), nullptr);
        EXPECT_EQ(stagePlay->CurrentStage()->Id(), StageSettings::Get()->StageIds()[0]);
        break;
      }
      case Outcome::Quits:
        EXPECT_TRUE(game->FramesUntil([&] { return game->game.engine.QuitRequested(); }, 3));
        EXPECT_EQ(State(), EIngameSceneState::Lobby);
        break;
      case Outcome::BackToLobby:
        EXPECT_TRUE(game->FramesUntil([&] { return State() == EIngameSceneState::Lobby; }, 3));
        EXPECT_FALSE(game->game.engine.QuitRequested()) << "the same press does not quit too";
        break;
      case Outcome::Finishes:
        EXPECT_TRUE(game->FramesUntil([&] { return game->Shows(kSuccess); }, 3));
        EXPECT_FALSE(game->Shows(kBottom));
        break;
      case Outcome::NextPuzzle:
        EXPECT_TRUE(game->FramesUntil([&] { return M()->CurrentPuzzle() != puzzle && M()->CurrentPuzzle(); }, 3));
        EXPECT_EQ(game->Progress().CurrentPuzzleIndex(), index) << "moved on at the finish, not again by Next";
        EXPECT_FALSE(game->Shows(kNext));
        EXPECT_EQ(M()->CurrentPuzzle()->Id(), 2);
        break;
      case Outcome::SamePuzzleAgain:
        EXPECT_TRUE(game->FramesUntil([&] { return M()->CurrentPuzzle() != puzzle && M()->CurrentPuzzle(); }, 3));
        EXPECT_EQ(M()->CurrentPuzzle()->Id(), 1);
        EXPECT_FALSE(game->Shows(kRetry));
        break;
      case Outcome::Nothing:
        game->Frames(3);
        EXPECT_EQ(Snapshot(), before);
        break;
    }
    EXPECT_EQ(platform::Input::TouchCount(), 0) << "a key is no touch";
    EXPECT_EQ(log.Errors(), std::vector<std::string>{});
    game.reset();
  }
}

// Stage play, which the lobby's start button enters, on the test stages 901 (three objects,
// above the finish mark as they land) and 900 (one box) after it: the same keys on each of
// its screens, and what they must leave alone.
class StageKeyboardPlayTest : public KeyWindowTest {
 protected:
  enum class Screen { Loading, LoadFailed, Dropping, Arranging, ArrangingSolved, FinishShow, ShowingResult, Success, Defeat };
  enum class Outcome { BackToLobby, Finishes, NextStage, SameStageAgain, Nothing };
  static const char* NameOf(Screen s) {
    switch (s) {
      case Screen::Loading: return "stage loading under the cover";
      case Screen::LoadFailed: return "stage that cannot be loaded";
      case Screen::Dropping: return "objects dropping";
      case Screen::Arranging: return "arranging, finish not yet open";
      case Screen::ArrangingSolved: return "arranging, finish open";
      case Screen::FinishShow: return "finish show playing";
      case Screen::ShowingResult: return "result showing";
      case Screen::Success: return "success, Next shown";
      case Screen::Defeat: return "defeat, Retry shown";
    }
    return "?";
  }
  // At 60 frames a second the appearance show, a finish show and the result each take a
  // few seconds of game time.
  static constexpr int kShowFrames = 900;

  void TearDown() override {
    game.reset();
    KeyWindowTest::TearDown();
  }

  EIngameSceneState State() { return game->main->CurrentState(); }
  BalancingStage* Stage() { return stagePlay->CurrentStage(); }
  int Progress() { return game->Progress().CurrentStageIndex(); }
  platform::UiButton* FinishButton() { return game->Find(kFinish)->GetComponent<platform::UiButton>(); }
  // Puts every object of the stage in its answer's pose, or turned a quarter away from it.
  void Place(float turn) {
    for (const BalancingStageAnswer& a : Stage()->Answers())
      a.Balancingobject->PlaceMainModel(a.AnswerPosition, a.AnswerRotationZ + turn);
    game->Frames(2);
  }

  // A fresh game brought to `screen` by taps on its buttons and by placing the objects.
  void Reach(Screen screen) {
    window->PollEvents();  // what the window had queued is not the key's doing
    content.Set("Settings/StageSettings", {{"_stageIds", screen == Screen::LoadFailed ? std::vector<int>{4321}
                                                                                       : std::vector<int>{901, 900}}});
    if (screen == Screen::Defeat)
      content.NoFinishSucceeds();
    else
      content.EveryFinishSucceeds();
    game.reset();
    NewPlayer();
    game = std::make_unique<PuzzleGame>(content.Root());
    window->UpdateScreen(game->game.engine.GetScreen());
    platform::Random::Seed(20261224);
    ASSERT_TRUE(game->FramesUntil([this] { return game->Shows(kLobby) && !game->Shows(kLoading); }));
    stagePlay = static_cast<IngameScene::StateMachine_IngameWithStage*>(
        game->main->FindStateMachine(EIngameSceneState::IngameWithStage));
    ASSERT_NE(stagePlay, nullptr);
    game->Tap("UI/Lobby/BTN_TabToStart");
    ASSERT_EQ(State(), EIngameSceneState::IngameWithStage);
    if (screen == Screen::Loading) {
      ASSERT_TRUE(game->Shows(kLoading));
      return;
    }
    if (screen == Screen::LoadFailed) {
      // The cover stays, and the in-game screen stands above it.
      ASSERT_TRUE(game->FramesUntil([this] { return stagePlay->LoadFailed(); }, 10));
      ASSERT_TRUE(game->Shows(kLoading));
      return;
    }
    ASSERT_TRUE(game->FramesUntil([this] { return !game->Shows(kLoading); }, 60));
    if (screen == Screen::Dropping) {
      ASSERT_FALSE(game->Shows(kBottom));
      ASSERT_TRUE(FinishButton()->Interactable()) << "901 scores above the finish mark as it falls";
      return;
    }
    ASSERT_TRUE(game->FramesUntil([this] { return game->Shows(kBottom); }, kShowFrames));
    if (screen == Screen::Arranging) {
      Place(90);
      ASSERT_FALSE(FinishButton()->Interactable());
      return;
    }
    Place(0);
    ASSERT_TRUE(FinishButton()->Interactable());
    if (screen == Screen::ArrangingSolved) return;
    game->Tap(kFinish);
    if (screen == Screen::FinishShow) {
      ASSERT_FALSE(game->Shows(kBottom));
      ASSERT_FALSE(game->Shows(kSuccess) || game->Shows(kDefeat));
      return;
    }
    ASSERT_TRUE(game->FramesUntil([this] { return game->Shows(kSuccess) || game->Shows(kDefeat); }, kShowFrames));
    if (screen == Screen::ShowingResult) return;
    ASSERT_TRUE(game->FramesUntil([&] { return game->Shows(screen == Screen::Defeat ? kRetry : kNext); }, 200));
  }

  // What a player sees and what play keeps.
  std::string Snapshot() {
    std::string s = ToString(State());
    for (const char* path : {kLobby, kLoading, kBottom, kExit, kNext, kRetry, kSuccess, kDefeat})
      s += std::string(" ") + path + "=" + (game->Shows(path) ? "shown" : "hidden");
    s += " stage=" + (Stage() ? std::to_string(Stage()->Id()) : std::string("none"));
    s += std::string(" finish=") + (FinishButton()->Interactable() ? "open" : "closed");
    s += " progress=" + std::to_string(Progress());
    return s + (game->game.engine.QuitRequested() ? " quit" : "");
  }

  stagetest::StageContent content;
  std::unique_ptr<PuzzleGame> game;
  IngameScene::StateMachine_IngameWithStage* stagePlay = nullptr;
};

TEST_F(StageKeyboardPlayTest, EachKeyPressesWhatATapWouldOnEachScreen) {
  struct Row {
    Screen screen;
    SDL_Keycode key;
    Outcome outcome;
  } rows[] = {
      // The cover stands over the whole screen, Exit too, until the stage is ready.
      {Screen::Loading, SDLK_RETURN, Outcome::Nothing},
      {Screen::Loading, SDLK_ESCAPE, Outcome::Nothing},
      {Screen::LoadFailed, SDLK_RETURN, Outcome::Nothing},
      {Screen::LoadFailed, SDLK_ESCAPE, Outcome::BackToLobby},
      // The finish button opens with the score while the objects fall, in a hidden bar.
      {Screen::Dropping, SDLK_RETURN, Outcome::Nothing},
      {Screen::Dropping, SDLK_SPACE, Outcome::Nothing},
      {Screen::Dropping, SDLK_ESCAPE, Outcome::BackToLobby},
      {Screen::Arranging, SDLK_RETURN, Outcome::Nothing},
      {Screen::Arranging, SDLK_SPACE, Outcome::Nothing},
      {Screen::Arranging, SDLK_ESCAPE, Outcome::BackToLobby},
      {Screen::ArrangingSolved, SDLK_RETURN, Outcome::Finishes},
      {Screen::ArrangingSolved, SDLK_SPACE, Outcome::Finishes},
      {Screen::ArrangingSolved, SDLK_KP_ENTER, Outcome::Finishes},
      {Screen::ArrangingSolved, SDLK_ESCAPE, Outcome::BackToLobby},
      {Screen::FinishShow, SDLK_RETURN, Outcome::Nothing},
      {Screen::FinishShow, SDLK_SPACE, Outcome::Nothing},
      {Screen::FinishShow, SDLK_ESCAPE, Outcome::BackToLobby},
      {Screen::ShowingResult, SDLK_RETURN, Outcome::Nothing},
      {Screen::ShowingResult, SDLK_SPACE, Outcome::Nothing},
      {Screen::ShowingResult, SDLK_ESCAPE, Outcome::BackToLobby},
      {Screen::Success, SDLK_RETURN, Outcome::NextStage},
      {Screen::Success, SDLK_SPACE, Outcome::NextStage},
      {Screen::Success, SDLK_ESCAPE, Outcome::BackToLobby},
      {Screen::Defeat, SDLK_SPACE, Outcome::SameStageAgain},
      {Screen::Defeat, SDLK_RETURN, Outcome::SameStageAgain},
      {Screen::Defeat, SDLK_ESCAPE, Outcome::BackToLobby},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(NameOf(row.screen)) + ", " + SDL_GetKeyName(row.key));
    Reach(row.screen);
    if (HasFatalFailure()) return;
    platform::Ref<BalancingStage> played = Stage();
    const int progress = Progress();
    // Escape during a success show keeps the success the finish decided.
    const bool decidedSuccess =
        row.screen == Screen::FinishShow && Stage() && Stage()->FinishVerdict().value_or(false);
    LogRecorder log;
    PressKey(row.key);
    switch (row.outcome) {
      case Outcome::BackToLobby:
        EXPECT_TRUE(game->FramesUntil([&] { return State() == EIngameSceneState::Lobby; }, 3));
        EXPECT_TRUE(game->FramesUntil([&] { return game->Shows(kLobby) && !game->Shows(kLoading); }, 3))
            << "the lobby takes the cover down";
        EXPECT_FALSE(game->Shows("UI/Ingame"));
        game->Frames(1);
        EXPECT_EQ(game->game.Scene().FindComponent<BalancingStage>(true), nullptr) << "the stage is destroyed";
        EXPECT_EQ(Progress(), progress + (decidedSuccess ? 1 : 0)) << "progress is kept, a decided success with it";
        EXPECT_FALSE(game->game.engine.QuitRequested()) << "the same press does not quit too";
        break;
      case Outcome::Finishes:
        EXPECT_TRUE(game->FramesUntil([&] { return log.CountContaining("[BalancingStage.ShowFinish]") == 1; }, 3));
        EXPECT_FALSE(game->Shows(kBottom));
        EXPECT_TRUE(game->FramesUntil([&] { return game->Shows(kSuccess); }, kShowFrames));
        EXPECT_EQ(log.CountContaining("[BalancingStage.ShowFinish]"), 1) << "one finish";
        break;
      case Outcome::NextStage:
      case Outcome::SameStageAgain: {
        const char* offer = row.outcome == Outcome::NextStage ? kNext : kRetry;
        EXPECT_TRUE(game->FramesUntil([&] { return game->Shows(kLoading) && !game->Shows(offer); }, 3));
        EXPECT_EQ(State(), EIngameSceneState::IngameWithStage);
        EXPECT_TRUE(game->FramesUntil([&] { return Stage() && game->Shows(kBottom); }, kShowFrames))
            << "the next stage is played";
        EXPECT_FALSE(played) << "the played stage was destroyed";
        ASSERT_NE(Stage(), nullptr);
        EXPECT_EQ(Stage()->Id(), row.outcome == Outcome::NextStage ? 900 : 901);
        EXPECT_EQ(Progress(), row.outcome == Outcome::NextStage ? 1 : 0);
        break;
      }
      case Outcome::Nothing:
        game->Frames(3);
        EXPECT_EQ(Stage(), played.Get()) << "the same stage plays on";
        break;
    }
    EXPECT_EQ(platform::Input::TouchCount(), 0) << "a key is no touch";
    EXPECT_EQ(log.Errors(), std::vector<std::string>{});
    if (row.outcome == Outcome::Nothing) {
      // Nothing is what the same frames do without the key, in a twin of the game.
      const std::string pressed = Snapshot();
      game.reset();
      Reach(row.screen);
      if (HasFatalFailure()) return;
      window->PollEvents();
      game->Frames(3);
      EXPECT_EQ(pressed, Snapshot());
    }
    game.reset();
  }
}

// Escape in the lobby ends the window loop as closing the window does: the run stops at
// the next frame, with the same clean exit status.
TEST_F(KeyboardPlayTest, EscapeInTheLobbyEndsTheRunAsClosingTheWindowDoes) {
  window.reset();  // the run opens its own
  struct Ending {
    const char* how;
    std::function<void()> push;
  } endings[] = {
      {"Escape",
       [] {
         SDL_Event e{};
         e.type = SDL_KEYDOWN;
         e.key.keysym.sym = SDLK_ESCAPE;
         SDL_PushEvent(&e);
       }},
      {"the window closed",
       [] {
         SDL_Event e{};
         e.type = SDL_QUIT;
         SDL_PushEvent(&e);
       }},
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.how);
    // Counts frames and, once the lobby shows uncovered, ends the run the given way.
    struct Driver : platform::FrameHook {
      std::function<void()> push;
      int frames = 0, pushedAt = -1;
      void OnInput(platform::Engine& engine) override {
        ++frames;
        platform::Scene& scene = engine.ActiveScene();
        auto* lobby = scene.Find(kLobby);
        auto* cover = scene.Find(kLoading);
        if (pushedAt < 0 && lobby && lobby->ActiveInHierarchy() && cover && !cover->ActiveInHierarchy()) {
          push();
          pushedAt = frames;
        }
      }
    } driver;
    driver.push = ending.push;
    platform::SceneCatalog catalog;
    platform::Resources::SetRoot(content.Root());
    ASSERT_TRUE(catalog.Load());
    int status = platform::AppRunner::Run({.headless = false, .frames = 600, .screenshot = {}}, [&](platform::Engine& engine) {
      catalog.Install(engine);
      engine.AddHook(&driver);
      return engine.LoadSceneNow(1);
    });
    EXPECT_EQ(status, 0);
    ASSERT_GT(driver.pushedAt, 0) << "the lobby never showed";
    // Pushed during one frame's input step, seen by the window before the next frame, and
    // the loop ends before that frame runs (Escape) or the one after (its tap is a frame).
    EXPECT_LE(driver.frames, driver.pushedAt + 1) << driver.frames;
  }
}

}  // namespace
