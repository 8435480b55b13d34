#pragma once
// Work handed to the main thread from any thread. The engine that owns the queue (through
// its services) drains it once per frame, after the input step; every task runs on the
// thread that ticks the engine. Whoever posts from a worker joins the worker before the
// queue goes (the dependency check does, in its destructor).
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace platform::services {

class MainThreadQueue final {
 public:
  MainThreadQueue() = default;
  MainThreadQueue(const MainThreadQueue&) = delete;
  MainThreadQueue& operator=(const MainThreadQueue&) = delete;

  void Post(std::function<void()> task);
  // Runs the tasks posted before this call, in posting order; tasks they post wait for the
  // next drain. Returns how many ran.
  std::size_t Drain();
  std::size_t Pending() const;
  // Drops everything queued without running it.
  void Clear();


 private:
  mutable std::mutex _mutex;
  std::deque<std::function<void()>> _tasks;
};

}  // namespace platform::services
