#pragma once
// A breakable body. Initialize (called once, from the pose the object stands in) replaces
// the PhysicsBody on this object, with its colliders and its MeshRenderer, by convex
// fragments under this object: each one a body of its own with a hull collider, a mesh and
// a share of the mass in proportion to its volume, moving on as the original moved. Fresh
// fragments of one break ignore each other until they drift apart (at most a moment), so
// the first steps after a break stay cheap.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/geometry/ConvexHull.h"
#include "platform/resources/Fields.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace platform {

class Collider;

class FractureRigid : public Component {
 public:
  static void Describe(Fields<FractureRigid>& f);

  int FragmentCount() const { return _fragmentCount; }
  void SetFragmentCount(int count) { _fragmentCount = count; }
  int Seed() const { return _seed; }
  void SetSeed(int seed) { _seed = seed; }
  float ScatterSpeed() const { return _scatterSpeed; }
  void SetScatterSpeed(float speed) { _scatterSpeed = speed; }

  // Breaks the body once; later calls do nothing. On a body that cannot be broken (hidden,
  // no PhysicsBody, a degenerate shape, a count outside 2..256) it logs one error line and
  // leaves everything as it was. A ScatterSpeed that is negative or not finite counts as 0.
  void Initialize();
  bool IsBroken() const { return _broken; }
  // The solid Initialize splits: every point of the body's colliders (or of its mesh when
  // it has none), in the node's frame with its scale applied. Empty when it spans no volume.
  std::optional<ConvexHull> SolidHull() const;
  const std::vector<Ref<SceneObject>>& Fragments() const { return _fragments; }

 private:
  std::optional<ConvexHull> SolidHull(std::vector<Collider*>& colliders, size_t& points) const;

  int _fragmentCount = 8;
  int _seed = 0;
  float _scatterSpeed = 0;
  bool _broken = false;
  std::vector<Ref<SceneObject>> _fragments;
};

}  // namespace platform
