#pragma once
// Work handed to the main thread from any thread. The engine drains the queue once per
// frame, before input, once the queue is attached to it as a frame hook; every task runs on
// the thread that ticks the engine.
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/app/Engine.h"

namespace platform::services {

class MainThreadQueue final : public FrameHook {
 public:
  // Lives for the whole process (worker threads may post while statics are torn down).
  static MainThreadQueue& Instance();

  void Post(std::function<void()> task);
  // Runs the tasks posted before this call, in posting order; tasks they post wait for the
  // next drain. Returns how many ran.
  std::size_t Drain();
  std::size_t Pending() const;
  // Drops everything queued without running it.
  void Clear();

  void AttachTo(Engine& engine) { engine.AddHook(this); }
  void OnInput(Engine&) override { Drain(); }

 private:
  MainThreadQueue() = default;
  mutable std::mutex _mutex;
  std::deque<std::function<void()>> _tasks;
};

}  // namespace platform::services
