// Keyboard play, through the window's event path: SDL key events pushed into the real
// window (SDL's offscreen driver, asked for by name, so no display is needed) become key
// presses there, and the frame services hand them to the shortcuts the in-game scene's
// content puts on its buttons. A table, per screen, of what each key does — and of what a
// key must leave alone. Then Escape in the lobby through the whole window loop: the run
// ends as it does when the window is closed.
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
#include "platform/render/EglContext.h"
#include "scene/StateMachine_IngameWithStage.h"
#include "stage/StageSettings.h"
#include "tests/game/puzzle/PuzzleTestSupport.h"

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

class KeyboardPlayTest : public ::testing::Test {
 protected:
  // Keeps Mesa's driver loaded for the whole suite (see WindowTest): the leak checker can
  // then tell its process-long allocations from ours.
  static void SetUpTestSuite() {
    setenv("LP_NATIVE_VECTOR_WIDTH", "128", 0);
    std::string error;
    keepDriver = platform::EglContext::Create(&error).release();
  }
  static void TearDownTestSuite() {
    delete keepDriver;
    keepDriver = nullptr;
  }
  static inline platform::EglContext* keepDriver = nullptr;

  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    window = platform::Window::Open({}, &error);
    ASSERT_NE(window, nullptr) << error;
  }
  void TearDown() override {
    game.reset();
    window.reset();
    unsetenv("SDL_VIDEODRIVER");
    platform::Screen::SetSize(platform::Screen::kHeadlessWidth, platform::Screen::kHeadlessHeight);
  }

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

  IngameScene::StateMachine_Ingame* M() { return game->Machine(); }
  EIngameSceneState State() { return game->main->CurrentState(); }
  platform::UiButton* FinishButton() { return game->Find(kFinish)->GetComponent<platform::UiButton>(); }
  // Puts every piece of the current puzzle where its template has it.
  void Solve() {
    const auto authored = UserDataManager::Instance().CurrentPuzzleIndex() == 0 ? RowPuzzle() : SoloPuzzle();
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
    game = std::make_unique<PuzzleGame>(content.Root());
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
  std::unique_ptr<platform::Window> window;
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
    const int index = UserDataManager::Instance().CurrentPuzzleIndex();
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
        EXPECT_EQ(stagePlay->CurrentStage()->Id(), StageSettings::Instance()->StageIds()[0]);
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
        EXPECT_TRUE(game->FramesUntil([&] { return UserDataManager::Instance().CurrentPuzzleIndex() == index + 1; }, 3));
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
    FreshSettings();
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
