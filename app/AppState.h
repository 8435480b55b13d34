#pragma once
// The game's own state for one run of an engine: the player's progress and settings, and
// the live App of the run (the boot scene's, kept across scene loads). One per engine, made
// on first use and gone with it, so a fresh engine is a fresh game; its progress is read
// from the state folder when first asked for, as a new launch reads it.
#include <optional>

#include "app/UserSettings.h"
#include "platform/app/Engine.h"
#include "platform/scene/Ref.h"
#include "scene/UserDataManager.h"

namespace Quarvendo::Core {

class App;

class AppState : public platform::EngineSystem {
 public:
  explicit AppState(platform::Engine&) {}
  static AppState& Of(platform::Engine& engine) { return engine.System<AppState>(); }

  UserDataManager& Progress();
  GameSettings& Settings() { return _settings; }
  // The App that started this run's services, or null before the boot scene woke one (and
  // after it went).
  App* LiveApp() const;
  void SetLiveApp(App* app);

 private:
  std::optional<UserDataManager> _progress;
  GameSettings _settings;
  platform::Ref<App> _app;
};

}  // namespace Quarvendo::Core
