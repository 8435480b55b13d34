// The settings screen, played by touch on a headless engine: opened by the lobby's gear and
// by Pause in play, each change heard or seen at once and kept in the settings file, the
// language changing every label, play standing still while the pause screen shows; and,
// through the window's event path, a window that loses its focus during play comes back
// to the pause screen rather than to a running game.
#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/UserSettings.h"
#include "platform/app/Window.h"
#include "platform/audio/Audio.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/input/Keys.h"
#include "platform/render/EglContext.h"
#include "platform/ui/Strings.h"
#include "platform/ui/UiText.h"
#include "scene/SettingsScreen.h"
#include "tests/game/puzzle/PuzzleTestSupport.h"
#include "tests/support/OffscreenWindow.h"

using namespace puzzletest;
using namespace puzzletest::paths;

namespace {

constexpr const char* kGear = "UI/Lobby/BTN_Settings";
constexpr const char* kPause = "UI/Ingame/BTN_Pause";
constexpr const char* kPanel = "UI/Settings/Panel";
constexpr const char* kCard = "UI/Settings/Panel/Card/";

class SettingsScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file = dir.Path() / "poise" / "settings.json";
    settings.Load(file);
  }
  void TearDown() override {
    game.reset();
    platform::Strings::SetLanguage(platform::Strings::DefaultLanguage());
  }
  // A launch with the settings read from the test's file.
  void Launch() {
    game = std::make_unique<PuzzleGame>(gametest::kContent, platform::EngineConfig{.headless = true}, &settings);
    ASSERT_TRUE(game->FramesUntil([this] { return game->Shows(kLobby) && !game->Shows(kLoading); }));
  }
  std::string TextOf(const std::string& path) {
    platform::SceneObject* o = game->Find(path);
    auto* t = o ? o->GetComponent<platform::UiText>() : nullptr;
    return t ? t->Text : "(no label at " + path + ")";
  }
  nlohmann::json Saved() { return nlohmann::json::parse(testsupport::ReadFile(file)); }
  SettingsScreen* Screen() { return game->game.Scene().FindComponent<SettingsScreen>(); }

  testsupport::TempDir dir;
  std::filesystem::path file;
  GameSettings settings;
  std::unique_ptr<PuzzleGame> game;
};

TEST_F(SettingsScreenTest, TheLobbysGearOpensItAndEachChangeIsAppliedAndKept) {
  Launch();
  platform::Audio& audio = game->game.engine.GetAudio();
  EXPECT_FALSE(game->Shows(kPanel));
  game->Tap(kGear);
  ASSERT_TRUE(game->Shows(kPanel));
  EXPECT_EQ(TextOf(std::string(kCard) + "TXT_Effects"), "80%");
  struct Step {
    const char* button;
    const char* label;
    const char* shows;
  };
  const Step steps[] = {
      {"BTN_EffectsUp", "TXT_Effects", "90%"},   {"BTN_EffectsUp", "TXT_Effects", "100%"},
      {"BTN_EffectsUp", "TXT_Effects", "100%"},  {"BTN_MusicDown", "TXT_Music", "40%"},
      {"BTN_ScaleUp", "TXT_Scale", "0.75×"},     {"BTN_ScaleUp", "TXT_Scale", "1.00×"},
      {"BTN_ScaleDown", "TXT_Scale", "0.75×"},   {"BTN_ScaleDown", "TXT_Scale", "자동"},
  };
  for (const Step& s : steps) {
    game->Tap(std::string(kCard) + s.button);
    EXPECT_EQ(TextOf(std::string(kCard) + s.label), s.shows) << "after " << s.button;
  }
  EXPECT_FLOAT_EQ(audio.Volume(platform::AudioBus::Effects), 1.0f);
  EXPECT_FLOAT_EQ(audio.Volume(platform::AudioBus::Music), 0.4f);
  EXPECT_FLOAT_EQ(Saved()["effectsVolume"].get<float>(), 1.0f);
  EXPECT_FLOAT_EQ(Saved()["musicVolume"].get<float>(), 0.4f);
  EXPECT_EQ(Saved()["uiScale"], 0);

  // The language changes every label at once, the lobby's behind the screen too.
  EXPECT_EQ(TextOf("UI/Lobby/BTN_TabToStart/Label"), "시작하기");
  game->Tap(std::string(kCard) + "BTN_Language");
  EXPECT_EQ(TextOf(std::string(kCard) + "BTN_Language/Label"), "English");
  EXPECT_EQ(TextOf("UI/Lobby/BTN_TabToStart/Label"), "Start");
  EXPECT_EQ(TextOf(std::string(kCard) + "TXT_Title"), "Settings");
  EXPECT_EQ(Saved()["language"], "en");
  EXPECT_EQ(TextOf(std::string(kCard) + "BTN_Fullscreen/Label"), "Off");

  // Escape closes the screen, and does not quit the game from under it.
  platform::Keyboard::Push(platform::Key::Escape);
  game->Frames(2);
  EXPECT_FALSE(game->Shows(kPanel));
  EXPECT_FALSE(game->game.engine.QuitRequested());
  EXPECT_TRUE(game->Shows(kLobby));

  // The M key's mute is kept with the settings too.
  platform::Keyboard::Push(platform::Key::Mute);
  game->Frames(1);
  EXPECT_EQ(Saved()["muted"], true);
}

TEST_F(SettingsScreenTest, ASecondLaunchStartsFromTheKeptSettings) {
  UserSettings kept;
  kept.effectsVolume = 0.3f;
  kept.musicVolume = 0.2f;
  kept.muted = true;
  ASSERT_TRUE(settings.Set(kept));
  settings = GameSettings();
  settings.Load(file);
  Launch();
  platform::Audio& audio = game->game.engine.GetAudio();
  EXPECT_FLOAT_EQ(audio.Volume(platform::AudioBus::Effects), 0.3f);
  EXPECT_FLOAT_EQ(audio.Volume(platform::AudioBus::Music), 0.2f);
  EXPECT_TRUE(audio.Muted());
  game->Tap(kGear);
  EXPECT_EQ(TextOf(std::string(kCard) + "TXT_Effects"), "30%");
}

TEST_F(SettingsScreenTest, PauseInPlayStopsTheGameUntilClose) {
  Launch();
  ASSERT_TRUE(game->EnterPuzzleMode());
  ASSERT_TRUE(game->WaitArranging());
  game->Tap(kPause);
  ASSERT_TRUE(game->Shows(kPanel));
  ASSERT_TRUE(Screen()->Pausing());
  const double paused = game->game.engine.GetTime().GameTime();
  game->Frames(30);
  EXPECT_EQ(game->game.engine.GetTime().GameTime(), paused) << "no game time passes under the pause screen";
  // Escape closes the pause screen; it does not press Exit under it.
  platform::Keyboard::Push(platform::Key::Escape);
  game->Frames(2);
  EXPECT_FALSE(game->Shows(kPanel));
  EXPECT_EQ(game->main->CurrentState(), EIngameSceneState::Ingame);
  game->Frames(30);
  EXPECT_GT(game->game.engine.GetTime().GameTime(), paused + 0.4) << "play goes on after Close";
}

// The real window, whose event path turns SDL's window events into the pause flag.
class SettingsWindowTest : public testsupport::OffscreenWindowTest<SettingsScreenTest> {
 protected:
  void SetUp() override {
    SettingsScreenTest::SetUp();
    OpenWindow();
  }
  void TearDown() override {
    SettingsScreenTest::TearDown();
    CloseWindow();
  }
  // One frame of the window loop as the runner has it: events, the pause flag to the
  // engine, then a frame unless paused.
  void WindowFrame(Uint8 windowEvent = 0) {
    if (windowEvent) {
      SDL_Event e{};
      e.type = SDL_WINDOWEVENT;
      e.window.event = windowEvent;
      SDL_PushEvent(&e);
    }
    window->PollEvents();
    if (window->Paused() != paused) {
      paused = window->Paused();
      game->game.engine.NotifyPause(paused);
    }
    window->UpdateScreen(game->game.engine.GetScreen());
    if (!paused) game->Frames(1);
  }
  bool paused = false;
};

TEST_F(SettingsWindowTest, LosingTheFocusInPlayComesBackToThePauseScreen) {
  Launch();
  // In the lobby there is nothing to pause.
  WindowFrame(SDL_WINDOWEVENT_FOCUS_LOST);
  WindowFrame(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_FALSE(game->Shows(kPanel));
  ASSERT_TRUE(game->EnterPuzzleMode());
  ASSERT_TRUE(game->WaitArranging());
  for (Uint8 away : {Uint8(SDL_WINDOWEVENT_FOCUS_LOST), Uint8(SDL_WINDOWEVENT_MINIMIZED)}) {
    SCOPED_TRACE(away == SDL_WINDOWEVENT_MINIMIZED ? "minimised" : "focus lost");
    WindowFrame(away);
    ASSERT_TRUE(paused);
    WindowFrame(away == SDL_WINDOWEVENT_MINIMIZED ? Uint8(SDL_WINDOWEVENT_RESTORED) : Uint8(SDL_WINDOWEVENT_FOCUS_GAINED));
    ASSERT_FALSE(paused);
    EXPECT_TRUE(game->Shows(kPanel)) << "back to the pause screen";
    EXPECT_TRUE(Screen()->Pausing());
    const double t = game->game.engine.GetTime().GameTime();
    for (int i = 0; i < 10; ++i) WindowFrame();
    EXPECT_EQ(game->game.engine.GetTime().GameTime(), t) << "the game waits for the player";
    game->Tap(std::string(kCard) + "BTN_Close");
    EXPECT_FALSE(game->Shows(kPanel));
  }
}

// Fullscreen and the UI scale reach the real window through its display control.
TEST_F(SettingsWindowTest, FullscreenAndTheUiScaleReachTheWindow) {
  testsupport::ScopedEnv scale("POISE_UI_SCALE", std::nullopt);
  Launch();
  game->game.engine.SetDisplay(window.get());
  game->Tap(kGear);
  ASSERT_FALSE(window->Fullscreen());
  game->Tap(std::string(kCard) + "BTN_Fullscreen");
  EXPECT_TRUE(window->Fullscreen());
  EXPECT_EQ(TextOf(std::string(kCard) + "BTN_Fullscreen/Label"), "켜짐");
  EXPECT_EQ(Saved()["fullscreen"], true);
  window->SetFullscreen(false);  // as F11 would: the screen shows what the window is
  game->Tap(std::string(kCard) + "BTN_Fullscreen");
  EXPECT_TRUE(window->Fullscreen());
  game->Tap(std::string(kCard) + "BTN_Fullscreen");
  EXPECT_FALSE(window->Fullscreen());
  EXPECT_EQ(Saved()["fullscreen"], false);
  // Auto, then 0.75 to 2 by quarters, and no further.
  for (int i = 0; i < 7; ++i) game->Tap(std::string(kCard) + "BTN_ScaleUp");
  EXPECT_EQ(TextOf(std::string(kCard) + "TXT_Scale"), "2.00×");
  EXPECT_FLOAT_EQ(window->UiScale(), 2.0f);
  EXPECT_FLOAT_EQ(Saved()["uiScale"].get<float>(), 2.0f);
  game->game.engine.SetDisplay(nullptr);
}

}  // namespace
