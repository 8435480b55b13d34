#pragma once
// A Bullet world set up as the engine's own (gravity, solver iterations and friction
// directions, friction and restitution combined as means), for the benchmarks that hold
// our path against bare Bullet doing the same work. Bodies added to `bodies` are taken out
// of the world before it goes.
#include <algorithm>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/PhysicsWorld.h"

namespace poise_bench {

inline btScalar MeanFriction(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getFriction() + b->getFriction()) * 0.5f;
}
inline btScalar MeanRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getRestitution() + b->getRestitution()) * 0.5f;
}

// A body's linear and angular drag as the engine applies them: after the solver, each
// velocity scaled by max(0, 1 - drag * dt) before the bodies move. Plain Bullet has no such
// law (its damping acts before the solver and on another curve), so a world that is to do
// the same work as ours needs it for bodies with drag.
class DragLawWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  struct Drag {
    btRigidBody* body;
    btScalar linear, angular;
  };
  std::vector<Drag> drags;

 protected:
  void integrateTransforms(btScalar dt) override {
    for (const Drag& d : drags) {
      if (!d.body->isActive() || d.body->isStaticOrKinematicObject()) continue;
      const btScalar kl = std::max(btScalar(0), 1 - d.linear * dt);
      const btScalar ka = std::max(btScalar(0), 1 - d.angular * dt);
      d.body->setLinearVelocity(d.body->getLinearVelocity() * d.body->getLinearFactor() * kl);
      d.body->setAngularVelocity(d.body->getAngularVelocity() * d.body->getAngularFactor() * ka);
    }
    btDiscreteDynamicsWorld::integrateTransforms(dt);
  }
};

struct BareBulletWorld {
  const platform::PhysicsSettings& s = platform::PhysicsWorld::Defaults();
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  DragLawWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;

  BareBulletWorld() {
    gCalculateCombinedFrictionCallback = &MeanFriction;
    gCalculateCombinedRestitutionCallback = &MeanRestitution;
    world.setGravity(btVector3(s.gravity.x, s.gravity.y, s.gravity.z));
    world.getSolverInfo().m_numIterations = s.solverIterations;
    if (s.twoFrictionDirections) world.getSolverInfo().m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS;
  }
  ~BareBulletWorld() {
    for (auto& b : bodies) world.removeRigidBody(b.get());
  }
  BareBulletWorld(const BareBulletWorld&) = delete;
  BareBulletWorld& operator=(const BareBulletWorld&) = delete;
};

}  // namespace poise_bench
