#pragma once
// The physics room: one Bullet dynamics world per scene (scene.System<PhysicsWorld>()),
// stepped once per fixed step after the components' FixedUpdate. The room knows nothing of
// the game; its public headers are this one, PhysicsBody.h, Collider.h, Joint.h,
// Contact.h, CollisionMatrix.h and FractureRigid.h. Bullet stays behind them.
//
// One fixed step:
//   1. bring pending bodies, colliders and joints into the world; follow nodes that were
//      moved by anyone but the physics since it last wrote or read them (a moved parent
//      moves its bodies too), waking the bodies around each move;
//   2. step Bullet once; drag v <- v * max(0, 1 - drag * dt) is applied after forces and
//      contacts have been solved and before positions are integrated, so a drag of
//      1 / dt or more holds a body still even under gravity;
//   3. write moving bodies back to their nodes;
//   4. hand out contact begins (pairs that started touching in this step) to every enabled
//      component of both shown objects. Nothing is dispatched from inside Bullet.
#include <memory>
#include <optional>

#include "platform/math/Ray.h"
#include "platform/math/Vec.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"

namespace platform {

class Collider;
class Joint;
class PhysicsBody;
class SceneNode;
struct PhysicsWorldImpl;

// The world's defaults, in one place; the bare-library benchmark reads them too.
struct PhysicsSettings {
  Vec3 gravity{0, -9.81f, 0};
  // Resting stacks creep at the library's default of 10 iterations with one friction
  // direction; these hold a box on a box to a fraction of a millimetre over ten seconds.
  int solverIterations = 20;
  bool twoFrictionDirections = true;
  // Our objects are a few tenths of a unit to a few units across: far below the library's
  // defaults (0.8, 1.0), so that a stack that is still tipping slowly stays awake.
  float linearSleepThreshold = 0.05f;   // units per second
  float angularSleepThreshold = 0.05f;  // radians per second
  // A pair counts as touching once its closest points are this close.
  float contactDistance = 0.01f;
  // Continuous collision: a body moving more than this fraction of its smallest half
  // extent in one step is swept with a sphere of `ccdSphereFraction` of that half extent.
  float ccdMotionFraction = 0.5f;
  float ccdSphereFraction = 0.8f;
  // A kinematic body moved further than this in one step is placed there (teleported)
  // rather than swept, so that it does not hit what lies between at great speed.
  float kinematicTeleportDistance = 2.0f;
  // Fresh fragments of one break ignore each other until they drift apart, or at most
  // this long.
  float fragmentGraceSeconds = 0.06f;
  float defaultFriction = 0.6f;
};

struct RaycastHit {
  Vec3 point;
  Vec3 normal;
  float distance = 0;
  SceneNode* node = nullptr;    // the hit body's node, or the static collider's node
  PhysicsBody* body = nullptr;  // none for a static collider
  Collider* collider = nullptr;
};

class PhysicsWorld : public SceneSystem {
 public:
  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;

  void FixedStep(Scene& scene, float dt) override;
  void OnObjectLeaving(SceneObject& object) override;

  // The nearest hit along the ray within maxDistance on the layers of `layerMask`; bodies
  // that detect no collisions are not hit. Sees nodes as they stand now.
  std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance, int layerMask = Layers::kAllMask);

  Vec3 Gravity() const;
  void SetGravity(Vec3 g);
  static const PhysicsSettings& Defaults();

  // Diagnostics: bodies in the Bullet world, and pairs touching after the last step.
  int SimulatedBodyCount() const;
  int TouchingPairCount() const;

 private:
  friend class PhysicsBody;
  friend class Collider;
  friend class Joint;
  friend class FractureRigid;
  friend struct PhysicsWorldImpl;
  std::unique_ptr<PhysicsWorldImpl> _impl;
};

}  // namespace platform
