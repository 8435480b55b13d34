#include "platform/input/Input.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
bool IsLive(const Touch& t) { return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled; }
bool Finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Per-finger bookkeeping of one input step.
struct Track {
  int finger;
  Vec2 start;     // position at the start of the frame (or of the press)
  Vec2 reported;  // position of the last Down or Drag the UI heard
  bool dirty;     // moved since then
};
}  // namespace

Touch Input::GetTouch(int index) {
  if (index < 0 || index >= TouchCount()) return {};
  return _touches[static_cast<size_t>(index)];
}

void Input::Reset() {
  _touches.clear();
  _queue.clear();
  _pendingTurn = _turn = 0;
}

void Input::Update(std::vector<PointerChange>& changes) {
  changes.clear();
  _turn = _pendingTurn;
  _pendingTurn = 0;
  std::erase_if(_touches, [](const Touch& t) { return !IsLive(t); });
  // Scratch kept from frame to frame (input runs on the main thread only), so a steady
  // frame allocates nothing.
  static std::vector<Track> tracks;
  tracks.clear();
  for (Touch& t : _touches) {
    t.phase = TouchPhase::Stationary;
    tracks.push_back({t.fingerId, t.position, t.position, false});
  }
  auto touchOf = [&](int finger) -> Touch* {
    for (Touch& t : _touches)
      if (t.fingerId == finger) return &t;
    return nullptr;
  };
  auto trackOf = [&](int finger) -> Track* {
    for (Track& k : tracks)
      if (k.finger == finger) return &k;
    return nullptr;
  };
  auto flush = [&](Touch& t) {
    Track* k = trackOf(t.fingerId);
    if (!k || !k->dirty) return;
    changes.push_back({PointerChange::Kind::Drag, t.fingerId, t.position, t.position - k->reported});
    k->reported = t.position;
    k->dirty = false;
  };
  auto moveTo = [&](Touch& t, Vec2 p) {
    if (t.position == p) return;
    t.position = p;
    if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
    trackOf(t.fingerId)->dirty = true;
  };

  static std::vector<TouchEvent> queue;
  queue.clear();
  // Both buffers keep their capacity: the queue refills the one swapped out.
  queue.swap(_queue);
  for (const TouchEvent& e : queue) {
    if (!Finite(e.position)) continue;  // a broken source never reaches the game
    Touch* t = touchOf(e.fingerId);
    switch (e.kind) {
      case TouchEvent::Kind::Down:
        if (t && IsLive(*t)) {  // a repeated press reads as a move
          moveTo(*t, e.position);
          break;
        }
        if (t) {  // the finger ended earlier in this frame and is down again: a new touch
          std::erase_if(_touches, [&](const Touch& x) { return x.fingerId == e.fingerId; });
          std::erase_if(tracks, [&](const Track& x) { return x.finger == e.fingerId; });
        }
        _touches.push_back({e.fingerId, e.position, {}, TouchPhase::Began});
        tracks.push_back({e.fingerId, e.position, e.position, false});
        changes.push_back({PointerChange::Kind::Down, e.fingerId, e.position, {}});
        break;
      case TouchEvent::Kind::Move:
        if (t && IsLive(*t)) moveTo(*t, e.position);
        break;
      case TouchEvent::Kind::Up:
        if (!t || !IsLive(*t)) break;
        moveTo(*t, e.position);
        flush(*t);
        t->phase = TouchPhase::Ended;
        changes.push_back({PointerChange::Kind::Up, e.fingerId, e.position, {}});
        break;
      case TouchEvent::Kind::Cancel:
        // The finger stays where it last was; the moves it really made still count.
        if (!t || !IsLive(*t)) break;
        flush(*t);
        t->phase = TouchPhase::Canceled;
        changes.push_back({PointerChange::Kind::Cancel, e.fingerId, t->position, {}});
        break;
    }
  }
  for (Touch& t : _touches) {
    if (IsLive(t)) flush(t);
    t.deltaPosition = t.position - trackOf(t.fingerId)->start;
  }
}

}  // namespace platform
