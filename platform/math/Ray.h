#pragma once
#include "platform/math/Vec.h"

namespace platform {

// A half-line from origin along a unit direction.
struct Ray {
  Vec3 origin;
  Vec3 direction{0, 0, 1};
  Vec3 At(float distance) const { return origin + direction * distance; }
};

}  // namespace platform
