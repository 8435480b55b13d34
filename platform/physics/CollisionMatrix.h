#pragma once
// Which layers collide with which, shared by every physics world of the process. All pairs
// collide, except that the "PickingPlane" layer is for rays only and collides with nothing.
// Rays ignore the matrix: they filter by their own layer mask.
#include <cstdint>

namespace platform {

class CollisionMatrix {
 public:
  static bool Collides(int layerA, int layerB);
  // Symmetric. Out-of-range layers are ignored with an error line.
  static void SetCollides(int layerA, int layerB, bool collide);
  // Bit i set when `layer` collides with layer i; 0 for an out-of-range layer.
  static uint32_t MaskFor(int layer);
  static void Reset();
  // Bumped by every change, so worlds know when to refilter their bodies.
  static unsigned Version();
};

}  // namespace platform
