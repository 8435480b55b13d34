#pragma once
// A Bullet world set up as the engine's own (gravity, solver iterations and friction
// directions, friction and restitution combined as means), for the benchmarks that hold
// our path against bare Bullet doing the same work. Bodies added to `bodies` are taken out
// of the world before it goes.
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

struct BareBulletWorld {
  const platform::PhysicsSettings& s = platform::PhysicsWorld::Defaults();
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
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
