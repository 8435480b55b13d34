#pragma once
// What OnContactBegin receives: the other side of a pair that has just started touching.
// The pointers are valid for the duration of the call; keep a Ref to hold on to them.
#include <vector>

#include "platform/math/Vec.h"

namespace platform {

class PhysicsBody;
class SceneNode;
class SceneObject;

struct ContactPoint {
  Vec3 point;   // world space, midway between the two surfaces
  Vec3 normal;  // unit; points from the other body towards the notified one
};

struct Contact {
  SceneNode* node = nullptr;      // the other body's node (a static collider's own node)
  SceneObject* object = nullptr;  // the object of that node
  PhysicsBody* body = nullptr;    // the other body; none for a static collider
  std::vector<ContactPoint> points;
  // How hard the pair met: the impulse the solver applied over these points in the step
  // they began (mass times change of speed, N s). A pair that merely came back into touch
  // at rest has next to none.
  float impulse = 0;
};

}  // namespace platform
