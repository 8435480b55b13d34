#include "platform/services/MainThreadQueue.h"

namespace platform::services {

void MainThreadQueue::Post(std::function<void()> task) {
  if (!task) return;
  std::lock_guard lock(_mutex);
  _tasks.push_back(std::move(task));
}

std::size_t MainThreadQueue::Drain() {
  // Drained every frame and empty in nearly all of them: a deque takes memory as soon as it
  // is made, so none is made for nothing.
  {
    std::lock_guard lock(_mutex);
    if (_tasks.empty()) return 0;
  }
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(_mutex);
    batch.swap(_tasks);
  }
  for (auto& task : batch) task();
  return batch.size();
}

std::size_t MainThreadQueue::Pending() const {
  std::lock_guard lock(_mutex);
  return _tasks.size();
}

void MainThreadQueue::Clear() {
  // Declared before the lock, so dropped tasks are destroyed after it is released.
  std::deque<std::function<void()>> dropped;
  std::lock_guard lock(_mutex);
  dropped.swap(_tasks);
}

}  // namespace platform::services
