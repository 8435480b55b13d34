/*
 * Keeps one instance of each service in a single static room, made on first request unless Use has
 * put another there. Accessors return references to the objects held in it, so Reset, or Use on
 * the same slot, leaves earlier references dangling. The slots have no lock of their own.
 */
#include "platform/services/Services.h"

#include "platform/app/Engine.h"

namespace platform::services {

namespace {
struct Room {
  std::unique_ptr<ICrashReport> crash;
  std::unique_ptr<IBackendDependencies> backend;
  std::unique_ptr<ISocialSdk> social;
  std::unique_ptr<IAnalytics> analytics;
};
Room& R() {
  static Room room;
  return room;
}
}  // namespace

ICrashReport& Services::CrashReport() {
  auto& s = R().crash;
  if (!s) s = std::make_unique<FileCrashReport>();
  return *s;
}

IBackendDependencies& Services::Backend() {
  auto& s = R().backend;
  if (!s) s = std::make_unique<LocalDependencyCheck>();
  return *s;
}

ISocialSdk& Services::Social() {
  auto& s = R().social;
  if (!s) s = std::make_unique<LocalSocialSdk>();
  return *s;
}

IAnalytics& Services::Analytics() {
  auto& s = R().analytics;
  if (!s) s = std::make_unique<LocalAnalytics>();
  return *s;
}

void Services::AttachTo(Engine& engine) { MainThreadQueue::Instance().AttachTo(engine); }

void Services::Reset() {
  Room& r = R();
  r.backend.reset();  // joins its workers, whose results are then dropped below
  // Cleared any earlier, the queue could still receive a continuation from a local check that was
  // finishing.
  MainThreadQueue::Instance().Clear();
  r.crash.reset();
  r.social.reset();
  r.analytics.reset();
}

// Passing null empties the slot, so the next accessor call makes the local implementation again.
void Services::Use(std::unique_ptr<ICrashReport> s) { R().crash = std::move(s); }
void Services::Use(std::unique_ptr<IBackendDependencies> s) { R().backend = std::move(s); }
void Services::Use(std::unique_ptr<ISocialSdk> s) { R().social = std::move(s); }
void Services::Use(std::unique_ptr<IAnalytics> s) { R().analytics = std::move(s); }

}  // namespace platform::services
