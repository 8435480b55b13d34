#pragma once
// Keeps the running routines of one engine and resumes them once per frame, in the order
// they were started. Each engine owns one (Engine::Routines); a routine's frame knows the
// scheduler it runs under, so its waits land there whichever engine ticks first. Records live in a pool reused through a free list, so a steady frame
// allocates nothing.
#include <cstdint>
#include <vector>

#include "platform/routine/Routine.h"

namespace platform {

class Component;

class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  ~RoutineScheduler() { Clear(); }
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs the first step at once. The owner is told when the routine ends.
  RoutineHandle Start(Routine routine, Component* owner);
  // Stops a routine and frees its frame; a routine that is on the call stack right now
  // is freed as soon as it suspends.
  void Stop(RoutineHandle handle);
  bool IsRunning(RoutineHandle handle) const;
  std::size_t RunningCount() const { return _running; }

  // The frame clock that waits are measured against; set by the engine at frame start.
  void SetClock(int64_t frame, double gameTime) {
    _frame = frame;
    _time = gameTime;
  }
  int64_t Frame() const { return _frame; }
  // Resumes every routine whose wait is over.
  void ResumeDue();
  // Destroys every routine (engine shutdown).
  void Clear();

  // Called by the awaiters.
  void WaitFrame(uint32_t record, Routine::Handle leaf);
  void WaitSeconds(uint32_t record, Routine::Handle leaf, float seconds);
  void WaitChild(uint32_t record, Routine::Handle parent);
  void RootFinished(uint32_t record);

 private:
  enum class Wait : uint8_t { None, Frame, Seconds, Child, Done };
  struct Record {
    Routine root;
    Routine::Handle leaf;
    Component* owner = nullptr;
    int64_t frame = 0;
    double deadline = 0;
    uint32_t generation = 1;
    Wait wait = Wait::None;
    bool inUse = false;
    bool running = false;
    bool stopRequested = false;
  };
  void Resume(uint32_t index, Routine::Handle h);
  void Release(uint32_t index);

  std::vector<Record> _records;
  std::vector<uint32_t> _free;
  // Running routines in the order they were started, so a frame resumes them in that order
  // whatever slots the pool reused. Entries of ended routines are swept after each pass.
  std::vector<RoutineHandle> _order;
  std::size_t _running = 0;
  int64_t _frame = 0;
  double _time = 0;
};

}  // namespace platform
