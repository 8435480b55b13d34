/*
 * Makes and hands out one run's progress, settings and live App; the two global Of functions at
 * the end reach them through the engine's AppState.
 */
#include "app/AppState.h"

#include "app/App.h"

namespace Quarvendo::Core {

UserDataManager& AppState::Progress() {
  // The optional marks the first call, so Load runs once.
  if (!_progress) {
    _progress.emplace();
    _progress->Load();
  }
  return *_progress;
}

App* AppState::LiveApp() const { return _app.Get(); }

void AppState::SetLiveApp(App* app) { _app = app; }

}  // namespace Quarvendo::Core

UserDataManager& UserDataManager::Of(platform::Engine& engine) {
  return Quarvendo::Core::AppState::Of(engine).Progress();
}

GameSettings& GameSettings::Of(platform::Engine& engine) { return Quarvendo::Core::AppState::Of(engine).Settings(); }
