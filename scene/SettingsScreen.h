#pragma once
// The settings screen over everything else: effects and music volume (steps of a tenth),
// language, fullscreen and UI scale, and Close. The lobby's gear opens it; in play its
// button opens it as the pause screen, with the game's time stopped until Close, and so
// does the window losing its focus or being minimised during play (the game does not
// resume blindly on return). Every change is applied at once and kept (GameSettings); the
// kept settings are applied when the screen wakes with its scene.
#include "app/UserSettings.h"
#include "platform/resources/Fields.h"
#include "platform/scene/Component.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiText.h"

class SettingsScreen : public platform::Component {
 public:
  static constexpr float kVolumeStep = 0.1f;

  static void Describe(platform::Fields<SettingsScreen>& f) {
    using T = SettingsScreen;
    f.Field("BTN_EffectsDown", &T::BTN_EffectsDown)
        .Field("BTN_EffectsUp", &T::BTN_EffectsUp)
        .Field("TXT_Effects", &T::TXT_Effects)
        .Field("BTN_MusicDown", &T::BTN_MusicDown)
        .Field("BTN_MusicUp", &T::BTN_MusicUp)
        .Field("TXT_Music", &T::TXT_Music)
        .Field("BTN_Language", &T::BTN_Language)
        .Field("TXT_Language", &T::TXT_Language)
        .Field("BTN_Fullscreen", &T::BTN_Fullscreen)
        .Field("TXT_Fullscreen", &T::TXT_Fullscreen)
        .Field("BTN_ScaleDown", &T::BTN_ScaleDown)
        .Field("BTN_ScaleUp", &T::BTN_ScaleUp)
        .Field("TXT_Scale", &T::TXT_Scale)
        .Field("BTN_Close", &T::BTN_Close)
        .Field("BTN_OpenFromLobby", &T::BTN_OpenFromLobby)
        .Field("BTN_OpenFromPlay", &T::BTN_OpenFromPlay)
        .Field("OBJ_Play", &T::OBJ_Play)
        .Field("OBJ_Panel", &T::OBJ_Panel);
  }

  // Shows the screen; `pausing` stops the game's time until Close.
  void Open(bool pausing);
  void Close();
  bool IsOpen() const;
  bool Pausing() const { return _pausing; }

  void Awake() override;
  void OnApplicationPause(bool paused) override;

  platform::Ref<platform::UiButton> BTN_EffectsDown, BTN_EffectsUp, BTN_MusicDown, BTN_MusicUp, BTN_Language,
      BTN_Fullscreen, BTN_ScaleDown, BTN_ScaleUp, BTN_Close, BTN_OpenFromLobby, BTN_OpenFromPlay;
  platform::Ref<platform::UiText> TXT_Effects, TXT_Music, TXT_Language, TXT_Fullscreen, TXT_Scale;
  // The in-game screen: while it shows, the game is in play.
  platform::Ref<platform::SceneObject> OBJ_Play;
  // The screen itself, under this always-shown object (which hears the window's pauses).
  platform::Ref<platform::SceneObject> OBJ_Panel;

 private:
  // The player's settings in the game this screen's scene runs in.
  GameSettings& Settings() const;
  void Change(UserSettings settings);
  void Refresh();
  bool InPlay() const;

  bool _pausing = false;
  float _timeScaleBefore = 1;
};
