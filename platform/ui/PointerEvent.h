#pragma once
#include "platform/math/Vec.h"

namespace platform {

// A pointer down, up or drag on a UI element. Positions are screen pixels, origin at the
// bottom-left.
struct PointerEvent {
  enum class Kind { Down, Up, Drag };
  Kind kind = Kind::Down;
  Vec2 position;
  Vec2 delta;
  int pointerId = 0;
};

}  // namespace platform
