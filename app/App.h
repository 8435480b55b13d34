#pragma once
// The application shell: one live App for the whole run of an engine (its AppState knows
// which). It fixes the frame rate, starts the platform services (social SDK, backend
// dependency check, crash-report log of errors, analytics) and raises IsInitialized in the
// fourth frame of its start routine, which the Loader waits for.
#include <string>

#include "platform/core/Log.h"
#include "platform/resources/Fields.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Component.h"

namespace platform {
class Engine;
}
namespace platform::services {
class ICrashReport;
}

namespace Quarvendo::Core {

enum class SystemLanguage { English };

class App : public platform::Component {
 public:
  static void Describe(platform::Fields<App>&) {}

  // Whether the live App of `engine`'s run has finished starting.
  static bool IsInitialized(platform::Engine& engine);
  static SystemLanguage Language() { return SystemLanguage::English; }
  // Runs `routine` on the live App of `engine`'s run, so it keeps going across scene loads.
  static void RunRoutine(platform::Engine& engine, platform::Routine routine);

  void Awake() override;
  void Start() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

 private:
  platform::Routine Co_Start();
  platform::Routine InitBackend();
  void StartDependencyCheck();
  void InitErrorSender();
  void ActivateSocial();
  static void LogMessageReceiver(platform::services::ICrashReport& report, const std::string& condition,
                                 const std::string& stackTrace, platform::LogType type);

  bool _isInitialized = false;
  int _logListener = 0;
};

}  // namespace Quarvendo::Core
