#pragma once
// The platform services of one engine's run: crash report, backend dependency check,
// social SDK and analytics, and the queue that hands their completions to the thread that
// ticks the engine. Each engine owns one set (Engine::Services), so a second engine in the
// process has services of its own. Each sits behind a small interface; the ones made here are the
// local implementations of this room. Everything runs on the main thread except the
// dependency check's worker, whose result comes back through the queue.
//
// The fatal-signal handlers a crash report installs are the process's (the last report to
// catch them receives a crash's trace); the report itself, like everything here, is the run's.
//
// This room knows nothing of the game, nor of the frame loop that owns it.
#include <memory>

#include "platform/services/Analytics.h"
#include "platform/services/CrashReport.h"
#include "platform/services/DependencyCheck.h"
#include "platform/services/MainThreadQueue.h"
#include "platform/services/SocialSdk.h"

namespace platform::services {

class Services {
 public:
  // `graphics`: the run opens a window, so the dependency check looks for OpenGL ES too.
  explicit Services(bool graphics = false);
  // Waits for checks under way, then drops their queued completions unrun.
  ~Services();
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  ICrashReport& CrashReport();
  IBackendDependencies& Backend();
  ISocialSdk& Social();
  IAnalytics& Analytics();
  // Drained by the engine once per frame, after the input step.
  MainThreadQueue& Queue() { return _queue; }

  // Puts another implementation in place (embedding the engine elsewhere).
  void Use(std::unique_ptr<ICrashReport> s);
  void Use(std::unique_ptr<IBackendDependencies> s);
  void Use(std::unique_ptr<ISocialSdk> s);
  void Use(std::unique_ptr<IAnalytics> s);

 private:
  // Declared first, so it outlives the services that post to it.
  MainThreadQueue _queue;
  bool _graphics;
  std::unique_ptr<ICrashReport> _crash;
  std::unique_ptr<IBackendDependencies> _backend;
  std::unique_ptr<ISocialSdk> _social;
  std::unique_ptr<IAnalytics> _analytics;
};

}  // namespace platform::services
