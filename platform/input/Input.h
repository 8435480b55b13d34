#pragma once
// The input room: touches as the game reads them (count, and each touch by index, oldest
// first) and the one path every source feeds: SDL fingers, the mouse standing in for a
// finger, and scripted touches for tests and the autoplay bot all push TouchEvents, which
// the engine's input step applies once per frame. A touch that ends stays listed, with
// phase Ended (or Canceled), for the frame in which it ended. A cancel (the window lost
// its focus, the app went to the background) ends a touch where it last was: whatever
// position the cancel carries is ignored, and nothing is dragged there.
#include <vector>

#include "platform/math/Vec.h"

namespace platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = -1;
  Vec2 position;       // screen pixels, origin at the bottom-left
  Vec2 deltaPosition;  // since the previous frame
  TouchPhase phase = TouchPhase::Canceled;
};

struct TouchEvent {
  enum class Kind { Down, Move, Up, Cancel };
  Kind kind = Kind::Down;
  int fingerId = 0;
  Vec2 position;
};

// Pointer changes of one frame for the UI, in the order they happened; a finger's moves
// within a frame are merged into one. A Cancel ends a press without its action.
struct PointerChange {
  enum class Kind { Down, Drag, Up, Cancel };
  Kind kind;
  int fingerId;
  Vec2 position;
  Vec2 delta;
};

class Input {
 public:
  static int TouchCount() { return static_cast<int>(_touches.size()); }
  // The touch at `index`; an index out of range gives a touch with fingerId -1.
  static Touch GetTouch(int index);
  static const std::vector<Touch>& Touches() { return _touches; }

  // Any source: queued until the next input step.
  static void Push(const TouchEvent& e) { _queue.push_back(e); }
  static bool HasPending() { return !_queue.empty(); }
  // What the next input step will apply (the replay recorder reads it there).
  static const std::vector<TouchEvent>& Pending() { return _queue; }
  static float PendingTurn() { return _pendingTurn; }
  // Drops what is queued, touches and turn, keeping the touches that are down.
  static void ClearPending() {
    _queue.clear();
    _pendingTurn = 0;
  }

  // A desktop's turn (the mouse wheel, a right-button drag), degrees counter-clockwise:
  // added up until the next input step, then this frame's Turn().
  static void PushTurn(float degrees) { _pendingTurn += degrees; }
  static float Turn() { return _turn; }

  // Engine: applies the queued events to the touch list and reports what the UI must hear.
  static void Update(std::vector<PointerChange>& changes);
  // Forgets every touch and queued event (a new engine, a lost window).
  static void Reset();

 private:
  static inline std::vector<Touch> _touches;
  static inline std::vector<TouchEvent> _queue;
  static inline float _pendingTurn = 0, _turn = 0;
};

}  // namespace platform
