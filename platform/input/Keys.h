#pragma once
// The keys a desktop player may use in place of a finger, and the one queue every source
// feeds (the window, tests): what a key does is not decided here but by the content, whose
// UI names the keys that press its buttons (platform/ui/UiShortcut). Only presses are
// queued; a held key's repeats and releases mean nothing to the game.
#include <vector>

namespace platform {

// The arrows move a focus among buttons (platform/ui/UiFocusGroup) or, where no focus group
// takes them, nudge what the game lets them; Q and E turn (TurnLeft, TurnRight); Mute is
// the engine's own: it silences the mixer whatever the screen (M).
enum class Key { Enter, Space, Escape, Left, Right, Up, Down, Mute, TurnLeft, TurnRight };

const char* KeyName(Key key);

class Keyboard {
 public:
  static void Push(Key key) { _queue.push_back(key); }
  static bool HasPending() { return !_queue.empty(); }
  static const std::vector<Key>& Pending() { return _queue; }
  // Engine: the presses queued since the last input step, oldest first.
  static void Take(std::vector<Key>& presses) {
    presses.clear();
    presses.swap(_queue);
  }
  static void Reset() { _queue.clear(); }

 private:
  static inline std::vector<Key> _queue;
};

}  // namespace platform
