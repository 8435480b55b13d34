#include "platform/routine/RoutineScheduler.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/scene/Component.h"

namespace platform {

namespace {
// Tolerance for game time summed from float frame times: 120 frames of 1/60 s are 2 s.
constexpr double kTimeEpsilon = 1e-6;
}

RoutineHandle RoutineScheduler::Start(Routine routine, Component* owner) {
  if (!routine.Valid() || routine.Done()) return {};
  uint32_t index;
  if (!_free.empty()) {
    index = _free.back();
    _free.pop_back();
  } else {
    index = static_cast<uint32_t>(_records.size());
    _records.emplace_back();
  }
  Record& r = _records[index];
  r.root = std::move(routine);
  r.leaf = r.root.RawHandle();
  r.owner = owner;
  r.wait = Wait::None;
  r.inUse = true;
  r.stopRequested = false;
  r.root.RawHandle().promise().record = index;
  r.root.RawHandle().promise().scheduler = this;
  ++_running;
  RoutineHandle handle{index, r.generation};
  if (owner) owner->_routines.push_back(handle);
  _order.push_back(handle);
  Resume(index, r.leaf);
  return handle;
}

void RoutineScheduler::Resume(uint32_t index, Routine::Handle h) {
  _records[index].running = true;
  _records[index].wait = Wait::None;
  h.resume();
  Record& r = _records[index];  // the pool may have grown while the routine ran
  r.running = false;
  if (r.wait == Wait::Done || r.stopRequested || r.root.Done()) Release(index);
}

void RoutineScheduler::Release(uint32_t index) {
  Record& r = _records[index];
  if (!r.inUse) return;
  if (r.owner) {
    auto& list = r.owner->_routines;
    RoutineHandle handle{index, r.generation};
    auto it = std::find(list.begin(), list.end(), handle);
    if (it != list.end()) list.erase(it);
  }
  r.inUse = false;
  r.owner = nullptr;
  r.leaf = nullptr;
  ++r.generation;
  --_running;
  _free.push_back(index);
  // Destroying the frame runs destructors of the routine's locals, which may in turn stop
  // other routines; the record is already free by then.
  Routine dead = std::move(r.root);
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  if (!IsRunning(handle)) return;
  Record& r = _records[handle.index];
  if (r.running) {
    // Freed as soon as it suspends; its owner may be gone by then, so unlink it now.
    r.stopRequested = true;
    if (r.owner) {
      auto& list = r.owner->_routines;
      auto it = std::find(list.begin(), list.end(), handle);
      if (it != list.end()) list.erase(it);
      r.owner = nullptr;
    }
    return;
  }
  Release(handle.index);
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
  if (!handle.Valid() || handle.index >= _records.size()) return false;
  const Record& r = _records[handle.index];
  return r.inUse && r.generation == handle.generation && !r.stopRequested;
}

void RoutineScheduler::ResumeDue() {
  // Routines started during this pass ran their first step already; they are not resumed
  // again before their wait is over, which the frame number guarantees.
  const std::size_t count = _order.size();
  for (std::size_t k = 0; k < count; ++k) {
    RoutineHandle h = _order[k];
    if (!IsRunning(h)) continue;
    Record& r = _records[h.index];
    if (r.running) continue;
    bool due = false;
    switch (r.wait) {
      case Wait::Frame: due = _frame > r.frame; break;
      case Wait::Seconds: due = _frame > r.frame && _time + kTimeEpsilon >= r.deadline; break;
      default: break;
    }
    if (due) Resume(h.index, r.leaf);
  }
  std::erase_if(_order, [this](RoutineHandle h) { return !IsRunning(h); });
}

void RoutineScheduler::Clear() {
  for (uint32_t i = 0; i < _records.size(); ++i)
    if (_records[i].inUse) Release(i);
  _order.clear();
}

void RoutineScheduler::WaitFrame(uint32_t record, Routine::Handle leaf) {
  if (record >= _records.size()) return;
  Record& r = _records[record];
  r.leaf = leaf;
  r.wait = Wait::Frame;
  r.frame = _frame;
}

void RoutineScheduler::WaitSeconds(uint32_t record, Routine::Handle leaf, float seconds) {
  if (record >= _records.size()) return;
  Record& r = _records[record];
  r.leaf = leaf;
  r.wait = Wait::Seconds;
  r.frame = _frame;
  r.deadline = _time + seconds;
}

void RoutineScheduler::WaitChild(uint32_t record, Routine::Handle) {
  if (record >= _records.size()) return;
  _records[record].wait = Wait::Child;
}

void RoutineScheduler::RootFinished(uint32_t record) {
  if (record >= _records.size()) return;
  _records[record].wait = Wait::Done;
}

}  // namespace platform
