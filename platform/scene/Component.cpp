/*
 * Ties a component to its scene and to the routine scheduler of the run that plays it. Enabling
 * and disabling call the matching callbacks and queue a first Start, while routines start with
 * this component as owner, so the scheduler adds their handles to _routines and erases them when
 * they end.
 */
#include "platform/scene/Component.h"

#include "platform/core/Log.h"
#include "platform/routine/RoutineScheduler.h"
#include "platform/scene/Scene.h"

namespace platform {

Component::~Component() = default;

Engine& Component::GetEngine() const { return _object->GetScene().GetEngine(); }
RunState& Component::GetRun() const { return _object->GetScene().GetRun(); }

void Component::SetEnabled(bool enabled) {
  if (_enabled == enabled) return;
  _enabled = enabled;
  if (_object) GetScene().NoteStructureChange();
  // Before Awake or while hidden, only the flag and the scene's structure version change.
  if (!_object || !_awoken || !_object->ActiveInHierarchy()) return;
  if (enabled) {
    OnEnable();
    // RunStarts drops a queued component that it finds disabled, so enabling has to queue it
    // again.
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
  return GetRun().Routines().Start(std::move(routine), this);
}

void Component::StopRoutine(RoutineHandle handle) {
  if (_object) GetRun().Routines().Stop(handle);
}

bool Component::IsRoutineRunning(RoutineHandle handle) const { return _object && GetRun().Routines().IsRunning(handle); }

void Component::StopAllRoutines() {
  if (_routines.empty()) return;
  RoutineScheduler& scheduler = GetRun().Routines();
  // Stopping removes the handle from _routines, except for a routine that is running now.
  std::vector<RoutineHandle> copy = _routines;
  for (RoutineHandle h : copy) scheduler.Stop(h);
}

}  // namespace platform
