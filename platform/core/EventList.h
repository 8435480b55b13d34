#pragma once
// A multicast list of listeners without arguments. Invoking works on a snapshot, so a
// listener may add listeners or clear the list while it runs.
#include <functional>
#include <vector>

namespace platform {

class EventList {
 public:
  using Listener = std::function<void()>;
  void Add(Listener listener) {
    if (listener) _listeners.push_back(std::move(listener));
  }
  void RemoveAll() { _listeners.clear(); }
  // The one listener from now on (none for an empty one): how a screen hands its buttons
  // to whichever state owns them at the time.
  void Replace(Listener listener) {
    _listeners.clear();
    Add(std::move(listener));
  }
  void Invoke() const {
    if (_listeners.empty()) return;
    std::vector<Listener> snapshot = _listeners;
    for (auto& l : snapshot) l();
  }
  std::size_t Count() const { return _listeners.size(); }

 private:
  std::vector<Listener> _listeners;
};

}  // namespace platform
