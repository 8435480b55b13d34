#pragma once
#include "platform/math/Vec.h"

namespace platform {

// A pointer down, up or drag on a UI element. Positions are screen pixels, origin at the
// bottom-left. A press can also end in a Cancel (the window lost its focus, say), which
// reaches OnPointerUp with this kind and the pointer's last position: the press ends, its
// action (a button's click) does not happen.
struct PointerEvent {
  enum class Kind { Down, Up, Drag, Cancel };
  Kind kind = Kind::Down;
  Vec2 position;
  Vec2 delta;
  int pointerId = 0;
};

}  // namespace platform
