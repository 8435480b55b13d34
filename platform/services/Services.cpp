/*
 * Builds the local version of a service on the first call to its getter, unless Use has put
 * another in place before. The queue goes by reference to the two services that post completions.
 */
#include "platform/services/Services.h"

namespace platform::services {

Services::Services(bool graphics) : _graphics(graphics) {}

Services::~Services() {
  _backend.reset();  // joins its workers, whose completions are then dropped with the queue
  _queue.Clear();
}

ICrashReport& Services::CrashReport() {
  if (!_crash) _crash = std::make_unique<FileCrashReport>();
  return *_crash;
}

IBackendDependencies& Services::Backend() {
  if (!_backend) _backend = std::make_unique<LocalDependencyCheck>(_queue, _graphics);
  return *_backend;
}

ISocialSdk& Services::Social() {
  if (!_social) _social = std::make_unique<LocalSocialSdk>(_queue);
  return *_social;
}

IAnalytics& Services::Analytics() {
  if (!_analytics) _analytics = std::make_unique<LocalAnalytics>();
  return *_analytics;
}

// Replacing a service destroys the previous one, so a reference its getter returned earlier is
// void from here on.
void Services::Use(std::unique_ptr<ICrashReport> s) { _crash = std::move(s); }
void Services::Use(std::unique_ptr<IBackendDependencies> s) { _backend = std::move(s); }
void Services::Use(std::unique_ptr<ISocialSdk> s) { _social = std::move(s); }
void Services::Use(std::unique_ptr<IAnalytics> s) { _analytics = std::move(s); }

}  // namespace platform::services
