/*
 * Passes control between coroutine frames and the scheduler: a finished child resumes the routine
 * awaiting it, and an awaited child takes over its parent's record and scheduler, so a whole chain
 * runs under one top-level record.
 */
#include "platform/routine/Routine.h"

#include "platform/core/Log.h"
#include "platform/routine/RoutineScheduler.h"

namespace platform {

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (_h) _h.destroy();
    _h = o._h;
    o._h = nullptr;
  }
  return *this;
}

Routine::~Routine() {
  if (_h) _h.destroy();
}

// The exception stops here: the frame still reaches its final suspend, so a waiting parent resumes
// as after a normal end.
void Routine::promise_type::unhandled_exception() noexcept {
  Log::Exception("[Routine] a routine ended with an exception");
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  auto& p = h.promise();
  // Only a routine that nobody awaits goes on to report its record as finished.
  if (p.continuation) return p.continuation;
  if (p.record != RoutineHandle::kNone && p.scheduler) p.scheduler->RootFinished(p.record);
  return std::noop_coroutine();
}

void Routine::FrameAwaiter::await_suspend(Handle h) noexcept {
  if (auto* s = h.promise().scheduler) s->WaitFrame(h.promise().record, h);
}

void Routine::SecondsAwaiter::await_suspend(Handle h) noexcept {
  if (auto* s = h.promise().scheduler) s->WaitSeconds(h.promise().record, h, seconds);
}

std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(Handle parent) noexcept {
  auto& cp = child.promise();
  cp.record = parent.promise().record;
  cp.scheduler = parent.promise().scheduler;
  cp.continuation = parent;
  if (cp.scheduler) cp.scheduler->WaitChild(cp.record, parent);
  return child;
}

}  // namespace platform
