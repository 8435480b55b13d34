/*
 * Keeps one 32-bit mask per layer in a single process-wide state, where bit b of masks[a] says
 * whether a and b collide. A write sets both halves of the pair, so either layer's mask gives the
 * same answer, and raises a version that readers can compare with the last one they saw.
 */
#include "platform/physics/CollisionMatrix.h"

#include <array>

#include "platform/core/Log.h"
#include "platform/scene/Layers.h"

namespace platform {

namespace {

struct MatrixState {
  std::array<uint32_t, Layers::kCount> masks{};
  unsigned version = 0;
  MatrixState() { Fill(); }
  void Fill() {
    masks.fill(0xFFFFFFFFu);
    const uint32_t picking = 1u << Layers::kPickingPlane;
    // The picking bit must go from each row as well as the picking row itself, or the two halves
    // of a pair would disagree.
    for (auto& m : masks) m &= ~picking;
    masks[Layers::kPickingPlane] = 0;
  }
};

MatrixState& State() {
  static MatrixState state;
  return state;
}

bool InRange(int layer) { return layer >= 0 && layer < Layers::kCount; }

}  // namespace

bool CollisionMatrix::Collides(int a, int b) {
  if (!InRange(a) || !InRange(b)) return false;
  return (State().masks[static_cast<size_t>(a)] >> b) & 1u;
}

void CollisionMatrix::SetCollides(int a, int b, bool collide) {
  if (!InRange(a) || !InRange(b)) {
    Log::Errorf("[CollisionMatrix.SetCollides] layers {} and {}: a layer must be in 0..31", a, b);
    return;
  }
  auto& s = State();
  auto set = [collide](uint32_t& mask, int bit) {
    if (collide) mask |= 1u << bit;
    else mask &= ~(1u << bit);
  };
  set(s.masks[static_cast<size_t>(a)], b);
  set(s.masks[static_cast<size_t>(b)], a);
  // Rises even when the pair already had this value.
  ++s.version;
}

uint32_t CollisionMatrix::MaskFor(int layer) { return InRange(layer) ? State().masks[static_cast<size_t>(layer)] : 0; }

void CollisionMatrix::Reset() {
  State().Fill();
  ++State().version;
}

unsigned CollisionMatrix::Version() { return State().version; }

}  // namespace platform
