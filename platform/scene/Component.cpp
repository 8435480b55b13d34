#include "platform/scene/Component.h"

#include "platform/core/Log.h"
#include "platform/routine/RoutineScheduler.h"
#include "platform/scene/Scene.h"

namespace platform {

Component::~Component() = default;

void Component::SetEnabled(bool enabled) {
  if (_enabled == enabled) return;
  _enabled = enabled;
  if (_object) GetScene().NoteStructureChange();
  if (!_object || !_awoken || !_object->ActiveInHierarchy()) return;
  if (enabled) {
    OnEnable();
    if (!_started) GetScene().QueueStart(*this);
  } else {
    OnDisable();
  }
}

RoutineHandle Component::StartRoutine(Routine routine) {
  if (!_object->ActiveInHierarchy() || _object->IsDestroyRequested()) {
    Log::Errorf("[Component.StartRoutine] routine not started: object {} is hidden or destroyed",
                _object->Name());
    return {};
  }
  RoutineScheduler* scheduler = GetScene().Routines();
  if (!scheduler) {
    Log::Errorf("[Component.StartRoutine] routine not started: no engine runs the scene of object {}",
                _object->Name());
    return {};
  }
  return scheduler->Start(std::move(routine), this);
}

void Component::StopRoutine(RoutineHandle handle) {
  if (RoutineScheduler* scheduler = _object ? GetScene().Routines() : nullptr) scheduler->Stop(handle);
}

bool Component::IsRoutineRunning(RoutineHandle handle) const {
  RoutineScheduler* scheduler = _object ? GetScene().Routines() : nullptr;
  return scheduler && scheduler->IsRunning(handle);
}

void Component::StopAllRoutines() {
  if (_routines.empty()) return;
  RoutineScheduler* scheduler = GetScene().Routines();
  if (!scheduler) return;
  // Stopping removes the handle from _routines, except for a routine that is running now.
  std::vector<RoutineHandle> copy = _routines;
  for (RoutineHandle h : copy) scheduler->Stop(h);
}

}  // namespace platform
