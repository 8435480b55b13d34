/*
 * Chained calls fill a queue of steps, and Step plays it into Input. Events with no wait between
 * them are pushed in the same input step. Positions are remembered as events are played, not as
 * they are queued, so an Up without a position ends where the finger really was.
 */
#include "platform/input/TouchScript.h"

#include <algorithm>

namespace platform {

TouchScript& TouchScript::Down(int finger, Vec2 p) {
  _steps.push_back({false, 0, {TouchEvent::Kind::Down, finger, p}, false});
  return *this;
}

TouchScript& TouchScript::MoveTo(int finger, Vec2 p) {
  _steps.push_back({false, 0, {TouchEvent::Kind::Move, finger, p}, false});
  return *this;
}

TouchScript& TouchScript::Up(int finger, Vec2 p) {
  _steps.push_back({false, 0, {TouchEvent::Kind::Up, finger, p}, false});
  return *this;
}

TouchScript& TouchScript::Up(int finger) {
  _steps.push_back({false, 0, {TouchEvent::Kind::Up, finger, {}}, true});
  return *this;
}

TouchScript& TouchScript::Wait(int frames) {
  if (frames > 0) _steps.push_back({true, frames, {}, false});
  return *this;
}

TouchScript& TouchScript::Tap(Vec2 p, int finger) { return Down(finger, p).Wait(1).Up(finger, p); }

// From x = 100 to 300 in 10 frames, each move adds 20. The last has t = 1 and lands on `to`, one
// frame before the release.
TouchScript& TouchScript::Drag(int finger, Vec2 from, Vec2 to, int frames) {
  frames = std::max(frames, 1);
  Down(finger, from);
  for (int i = 1; i <= frames; ++i) {
    Wait(1);
    float t = static_cast<float>(i) / static_cast<float>(frames);
    MoveTo(finger, from + (to - from) * t);
  }
  return Wait(1).Up(finger, to);
}

Vec2 TouchScript::LastOf(int finger) const {
  for (auto it = _last.rbegin(); it != _last.rend(); ++it)
    if (it->finger == finger) return it->p;
  return {};
}

void TouchScript::Step() {
  // After Wait(2) is met, the next call counts down to 1 and returns; the one after reaches 0 and
  // plays on.
  if (_waiting > 0 && --_waiting > 0) return;
  while (!_steps.empty()) {
    Step_ s = _steps.front();
    _steps.pop_front();
    if (s.wait) {
      _waiting = s.frames;
      return;
    }
    if (s.useLast) s.event.position = LastOf(s.event.fingerId);
    // Replacing the entry keeps one per finger, the latest played at the back.
    std::erase_if(_last, [&](const Finger& l) { return l.finger == s.event.fingerId; });
    const bool down = s.event.kind != TouchEvent::Kind::Up && s.event.kind != TouchEvent::Kind::Cancel;
    _last.push_back({s.event.fingerId, s.event.position, down});
    Input::Push(s.event);
  }
}

void TouchScript::Clear() {
  _steps.clear();
  _waiting = 0;
  _last.clear();
}

}  // namespace platform
