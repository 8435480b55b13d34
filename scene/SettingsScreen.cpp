/*
 * Connects the settings buttons to the stored settings and opens or closes the panel. Awake gives
 * each adjusting button a handler that copies the current settings, alters one value and passes
 * the copy to Change, which stores it, applies it to the engine and refreshes the labels. Open and
 * Close share _pausing and _timeScaleBefore, so that the time scale put aside by a pausing Open
 * comes back on Close.
 */
#include "scene/SettingsScreen.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/app/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Strings.h"

POISE_COMPONENT(SettingsScreen);

namespace {

// delta must not be 0, since its size is the grid. A volume of 0.33 raised by 0.1 gives 0.43,
// which rounds to 4 steps, so 0.4.
float Step(float v, float delta, float lo, float hi) {
  // On the grid of the step, whatever the file held.
  return std::clamp(std::round((v + delta) / std::fabs(delta)) * std::fabs(delta), lo, hi);
}

void Bind(platform::UiButton* button, std::function<void()> f) {
  if (button) button->OnClick().Replace(std::move(f));
}

}  // namespace

GameSettings& SettingsScreen::Settings() const { return GameSettings::Of(GetEngine()); }

void SettingsScreen::Awake() {
  Bind(BTN_EffectsDown.Get(), [this] {
    UserSettings s = Settings().Get();
    s.effectsVolume = Step(s.effectsVolume, -kVolumeStep, 0, 1);
    Change(s);
  });
  Bind(BTN_EffectsUp.Get(), [this] {
    UserSettings s = Settings().Get();
    s.effectsVolume = Step(s.effectsVolume, kVolumeStep, 0, 1);
    Change(s);
  });
  Bind(BTN_MusicDown.Get(), [this] {
    UserSettings s = Settings().Get();
    s.musicVolume = Step(s.musicVolume, -kVolumeStep, 0, 1);
    Change(s);
  });
  Bind(BTN_MusicUp.Get(), [this] {
    UserSettings s = Settings().Get();
    s.musicVolume = Step(s.musicVolume, kVolumeStep, 0, 1);
    Change(s);
  });
  Bind(BTN_Language.Get(), [this] {
    UserSettings s = Settings().Get();
    const auto& ids = platform::Strings::Languages();
    // The search goes by the language in use, not the stored one. The last wraps round to the
    // first, and one not in the list also leads to the first.
    auto it = std::find(ids.begin(), ids.end(), platform::Strings::Current());
    s.language = it == ids.end() || it + 1 == ids.end() ? ids.front() : *(it + 1);
    // Chosen here, the language is the player's even over a flag given for this run.
    SettingsOverrides fixed = Settings().Overrides();
    fixed.languageFixed = false;
    // Must come before Change, which hands the overrides to ApplySettings.
    Settings().SetOverrides(fixed);
    Change(s);
  });
  Bind(BTN_Fullscreen.Get(), [this] {
    UserSettings s = Settings().Get();
    platform::Engine* engine = platform::Engine::Current();
    // The display's real state counts when there is one, as the stored flag may differ from it.
    const bool now = engine && engine->Display() ? engine->Display()->Fullscreen() : s.fullscreen;
    s.fullscreen = !now;
    Change(s);
  });
  // The scale goes 0 (the display's), then 0.75 to 2 by quarters.
  Bind(BTN_ScaleDown.Get(), [this] {
    UserSettings s = Settings().Get();
    // From 1 a press gives 0.75, the next gives 0, and 0 stays 0.
    if (s.uiScale <= UserSettings::kMinUiScale) s.uiScale = 0;
    else s.uiScale = Step(s.uiScale, -UserSettings::kUiScaleStep, UserSettings::kMinUiScale, UserSettings::kMaxUiScale);
    Change(s);
  });
  Bind(BTN_ScaleUp.Get(), [this] {
    UserSettings s = Settings().Get();
    if (s.uiScale == 0) s.uiScale = UserSettings::kMinUiScale;
    else s.uiScale = Step(s.uiScale, UserSettings::kUiScaleStep, UserSettings::kMinUiScale, UserSettings::kMaxUiScale);
    Change(s);
  });
  Bind(BTN_Close.Get(), [this] { Close(); });
  Bind(BTN_OpenFromLobby.Get(), [this] { Open(false); });
  Bind(BTN_OpenFromPlay.Get(), [this] { Open(true); });
  // The player's settings from the scene's start; the M key's mute is kept with them.
  if (platform::Engine* engine = platform::Engine::Current()) {
    ApplySettings(Settings().Get(), *engine, Settings().Overrides());
    // The listener captures the engine and not this screen, so it doesn't depend on the screen
    // still existing. It copies the stored settings first to leave the other values as they are.
    engine->GetAudio().SetMuteListener([engine](bool muted) {
      GameSettings& settings = GameSettings::Of(*engine);
      UserSettings s = settings.Get();
      s.muted = muted;
      settings.Set(s);
    });
  }
  Refresh();
  if (platform::SceneObject* panel = OBJ_Panel.Get()) panel->SetActive(false);
  else platform::Log::Error("[SettingsScreen.Awake] OBJ_Panel is not wired in the scene");
}

bool SettingsScreen::IsOpen() const {
  const platform::SceneObject* panel = OBJ_Panel.Get();
  return panel && panel->ActiveSelf();
}

bool SettingsScreen::InPlay() const {
  const platform::SceneObject* play = OBJ_Play.Get();
  return play && play->ActiveInHierarchy();
}

void SettingsScreen::Open(bool pausing) {
  platform::SceneObject* panel = OBJ_Panel.Get();
  // A second Open must stop here: it would save the time scale of 0 set by a pausing first one,
  // and Close would then leave the game stopped.
  if (!panel || IsOpen()) return;
  _pausing = pausing;
  if (pausing) {
    platform::Time& time = GetEngine().GetTime();
    _timeScaleBefore = time.TimeScale();
    time.SetTimeScale(0);
  }
  GetObject().Node().SetAsLastSibling();
  panel->SetActive(true);
  Refresh();
}

void SettingsScreen::Close() {
  if (!IsOpen()) return;
  // Only a pausing Open changed the time scale, so after the lobby's Open(false) it is left alone.
  if (_pausing) GetEngine().GetTime().SetTimeScale(_timeScaleBefore);
  _pausing = false;
  OBJ_Panel->SetActive(false);
}

// Nothing is done when paused is false, so time stays stopped until Close.
void SettingsScreen::OnApplicationPause(bool paused) {
  // Away from the window in play: on return the pause screen waits for the player.
  if (paused && InPlay() && !IsOpen()) Open(true);
}

void SettingsScreen::Change(UserSettings settings) {
  Settings().Set(settings);
  if (platform::Engine* engine = platform::Engine::Current())
    ApplySettings(Settings().Get(), *engine, Settings().Overrides());
  // Last, because the language and fullscreen labels read the state that ApplySettings may just
  // have changed.
  Refresh();
}

void SettingsScreen::Refresh() {
  const UserSettings& s = Settings().Get();
  auto percent = [](float v) { return fmt::format("{}%", static_cast<int>(std::lround(v * 100))); };
  if (TXT_Effects) TXT_Effects->Text = percent(s.effectsVolume);
  if (TXT_Music) TXT_Music->Text = percent(s.musicVolume);
  if (TXT_Language) TXT_Language->Text = platform::Strings::NameOf(platform::Strings::Current());
  platform::Engine* engine = platform::Engine::Current();
  const bool full = engine && engine->Display() ? engine->Display()->Fullscreen() : s.fullscreen;
  if (TXT_Fullscreen) TXT_Fullscreen->Text = platform::Strings::Get(full ? "settings.on" : "settings.off");
  if (TXT_Scale)
    TXT_Scale->Text = s.uiScale == 0 ? platform::Strings::Get("settings.scaleAuto") : fmt::format("{:.2f}×", s.uiScale);
}
