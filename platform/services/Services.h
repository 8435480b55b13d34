#pragma once
// The platform services the application shell starts: crash-report log, backend dependency
// check, social SDK and analytics. Each sits behind a small interface; the ones made here
// are the local implementations of this room. Everything runs on the main thread except
// the dependency check's worker, whose result comes back through MainThreadQueue.
//
// This room knows nothing of the game.
#include <memory>

#include "platform/services/Analytics.h"
#include "platform/services/CrashReport.h"
#include "platform/services/DependencyCheck.h"
#include "platform/services/MainThreadQueue.h"
#include "platform/services/SocialSdk.h"

namespace platform {
class Engine;
}

namespace platform::services {

class Services {
 public:
  static ICrashReport& CrashReport();
  static IBackendDependencies& Backend();
  static ISocialSdk& Social();
  static IAnalytics& Analytics();

  // Lets tasks posted to the main thread run once per frame of this engine.
  static void AttachTo(Engine& engine);

  // Drops the current services (waiting for checks under way, dropping queued tasks) and
  // starts afresh: paths and switches are read from the environment again when next used.
  static void Reset();

  // Puts another implementation in place (embedding the engine elsewhere).
  static void Use(std::unique_ptr<ICrashReport> s);
  static void Use(std::unique_ptr<IBackendDependencies> s);
  static void Use(std::unique_ptr<ISocialSdk> s);
  static void Use(std::unique_ptr<IAnalytics> s);
};

}  // namespace platform::services
