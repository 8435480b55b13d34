#include "app/App.h"

#include "app/AppState.h"
#include "platform/app/Engine.h"
#include "platform/core/Time.h"
#include "platform/services/Services.h"
#include "sound/GameSounds.h"

namespace Quarvendo::Core {

POISE_COMPONENT(App);

using platform::services::DependencyStatus;
using platform::services::Services;

bool App::IsInitialized(platform::Engine& engine) {
  App* app = AppState::Of(engine).LiveApp();
  return app && app->_isInitialized;
}

void App::RunRoutine(platform::Engine& engine, platform::Routine routine) {
  App* app = AppState::Of(engine).LiveApp();
  if (!app) {
    platform::Log::Error("[App.RunRoutine] there is no live App to run the routine on");
    return;
  }
  app->StartRoutine(std::move(routine));
}

void App::Awake() {
  _isInitialized = false;
  // A scene built without an engine (content validation) starts no services.
  platform::Engine* engine = platform::Engine::Current();
  if (!engine) return;
  engine->GetTime().SetTargetFrameRate(60);
  // One App per run: the first one woken stays, a later one (the boot scene loaded again)
  // goes.
  AppState& state = AppState::Of(GetEngine());
  if (!state.LiveApp()) state.SetLiveApp(this);
  else if (state.LiveApp() != this) GetScene().Destroy(&GetObject());
  // Taps and music on the engine's mixer, with every sound decoded now rather than at the
  // moment it is first heard.
  if (state.LiveApp() == this) GameSounds::Attach(*engine);
  ActivateSocial();
  // A second App is on its way out, and a routine cannot start on it; the check still runs.
  if (GetObject().IsDestroyRequested()) StartDependencyCheck();
  else StartRoutine(InitBackend());
}

void App::Start() {
  if (!platform::Engine::Current() || GetObject().IsDestroyRequested()) return;
  StartRoutine(Co_Start());
}

platform::Routine App::Co_Start() {
  InitErrorSender();
  GetObject().DontDestroyOnLoad();
  co_await platform::NextFrame{};
  co_await platform::NextFrame{};
  GetEngine().Services().Analytics().Initialize();
  co_await platform::NextFrame{};
  _isInitialized = true;
}

platform::Routine App::InitBackend() {
  StartDependencyCheck();
  co_await platform::NextFrame{};
}

void App::StartDependencyCheck() {
  // The continuation only logs, so it holds on to nothing that could be gone by then.
  GetEngine().Services().Backend().CheckDependenciesAsync([](DependencyStatus status) {
    if (status != DependencyStatus::Available)
      platform::Log::Errorf("Could not resolve all Backend dependencies {}",
                            platform::services::DependencyStatusName(status));
  });
}

void App::InitErrorSender() {
  if (_logListener) return;
  // The engine's report outlives this App (the services go after the scenes), and the
  // listener goes with the App.
  platform::services::ICrashReport& report = GetEngine().Services().CrashReport();
  // Only what the crash report keeps comes with a stack trace: naming a trace's frames is
  // what costs (see platform/core/Log.h).
  _logListener = platform::Log::AddListener(
      [&report](const std::string& condition, const std::string& stackTrace, platform::LogType type) {
        LogMessageReceiver(report, condition, stackTrace, type);
      },
      {platform::LogType::Error, platform::LogType::Exception});
  report.CatchFatalSignals();
}

void App::LogMessageReceiver(platform::services::ICrashReport& report, const std::string& condition,
                             const std::string& stackTrace, platform::LogType type) {
  if (type != platform::LogType::Error && type != platform::LogType::Exception) return;
  // The condition on a line of its own, its trace below.
  report.Log(stackTrace.empty() ? condition : condition + '\n' + stackTrace);
}

void App::ActivateSocial() {
  auto& social = GetEngine().Services().Social();
  if (social.IsInitialized()) social.ActivateApp();
  // The SDK is the engine's, and a completion still queued is dropped with it.
  else social.Init([&social] { social.ActivateApp(); });
}

void App::OnApplicationPause(bool paused) {
  if (!paused) ActivateSocial();
}

void App::OnDestroy() {
  // The listener would outlive this App otherwise.
  if (_logListener) platform::Log::RemoveListener(_logListener);
  _logListener = 0;
}

}  // namespace Quarvendo::Core
