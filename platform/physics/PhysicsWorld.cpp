/*
 * Sets up and tears down the Bullet world behind a scene, and answers ray queries and gravity
 * changes on it. The implementation object owns one record per Bullet body; a Bullet object's user
 * pointer leads back to its record, which is how the material and ray callbacks find layers and
 * materials. Node changes reach Bullet late, so a ray query first syncs moved nodes and flushes
 * pending builds. At teardown joints go before bodies, and bodies before the world.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/CollisionMatrix.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/WorldImpl.h"

namespace platform {

namespace {

// Friction and bounciness combine as the mean of the two sides.
btScalar MeanFriction(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getFriction() + b->getFriction()) * 0.5f;
}
btScalar MeanRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getRestitution() + b->getRestitution()) * 0.5f;
}

// `index` is the child's place in a compound shape. An index outside the list, such as -1, falls
// back to the first material; an object with no record or no materials gives its own Bullet
// values.
Material MaterialOf(const btCollisionObjectWrapper* w, int index) {
  const btCollisionObject* o = w->getCollisionObject();
  auto* r = static_cast<const BodyRecord*>(o->getUserPointer());
  if (r && !r->materials.empty()) {
    if (index >= 0 && static_cast<size_t>(index) < r->materials.size()) return r->materials[static_cast<size_t>(index)];
    return r->materials[0];
  }
  return {o->getFriction(), o->getRestitution()};
}

// Compound bodies whose colliders differ in material: pick each child's own values.
bool PerChildMaterial(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                      const btCollisionObjectWrapper* w1, int, int index1) {
  // Bullet calls this after the two mean rules have filled in the contact point, so these values
  // overwrite theirs. It runs only for objects that carry the custom material callback flag.
  Material a = MaterialOf(w0, index0), b = MaterialOf(w1, index1);
  cp.m_combinedFriction = (a.friction + b.friction) * 0.5f;
  cp.m_combinedRestitution = (a.bounciness + b.bounciness) * 0.5f;
  return true;
}

// Bullet's own rule multiplies the two sides: frictions 0.6 and 0.2 would give 0.12, where the
// mean gives 0.4. These hooks are globals of the library, not settings of one world.
void InstallMaterialRules() {
  gCalculateCombinedFrictionCallback = &MeanFriction;
  gCalculateCombinedRestitutionCallback = &MeanRestitution;
  gContactAddedCallback = &PerChildMaterial;
}

struct LayerRayCallback : btCollisionWorld::ClosestRayResultCallback {
  LayerRayCallback(const btVector3& from, const btVector3& to, int mask)
      : ClosestRayResultCallback(from, to), layerMask(mask) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (proxy->m_collisionFilterGroup == 0) return false;  // detects no collisions
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    auto* r = static_cast<const BodyRecord*>(o->getUserPointer());
    // Mask 5 (binary 101) lets the ray hit layers 0 and 2. The range test must come first, since
    // shifting by a negative count is undefined.
    return r && r->layer >= 0 && r->layer < Layers::kCount && (layerMask >> r->layer) & 1;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
    // Bullet passes on only hits that are no farther than the closest so far, so `child` ends up
    // describing the nearest one.
    child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
  }
  int layerMask;
  int child = -1;
};

}  // namespace

PhysicsWorldImpl::PhysicsWorldImpl(PhysicsWorld& o, Scene& s) : owner(o), scene(s) {
  // A function-local static runs the installation once per process, however many worlds are made.
  static const bool installed = (InstallMaterialRules(), true);
  (void)installed;
  world = std::make_unique<DragWorld>(&dispatcher, &broadphase, &solver, &config);
  world->setGravity(ToBt(settings.gravity));
  world->getSolverInfo().m_numIterations = settings.solverIterations;
  if (settings.twoFrictionDirections) world->getSolverInfo().m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS;
  broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
  // Mass 0 makes an immovable body. It is not added to the world; constraints only need something
  // to be tied to.
  btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, nullptr);
  fixedBody = std::make_unique<btRigidBody>(ci);
  matrixVersion = CollisionMatrix::Version();
}

PhysicsWorldImpl::~PhysicsWorldImpl() {
  // Components normally leave before the world goes; cut whatever is still tied.
  for (auto& j : joints) {
    // A constraint refers to its bodies, so it has to leave the world before the records free
    // them.
    if (j->constraint) world->removeConstraint(j->constraint.get());
    j->joint->_record = nullptr;
    j->joint->_world = nullptr;
  }
  joints.clear();
  for (Collider* c : colliders) {
    c->_world = nullptr;
    c->_owner = nullptr;
    c->_staticRecord = nullptr;
  }
  colliders.clear();
  for (auto& r : records) {
    // Bullet holds plain pointers to its bodies; each must be taken out before `records.clear()`
    // deletes it.
    if (r->inWorld) world->removeRigidBody(r->rb.get());
    if (r->body) {
      r->body->_record = nullptr;
      r->body->_world = nullptr;
    }
  }
  records.clear();
  world.reset();
}

PhysicsWorld::PhysicsWorld(Scene& scene) : _impl(std::make_unique<PhysicsWorldImpl>(*this, scene)) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::FixedStep(Scene&, float dt) { _impl->Step(dt); }

void PhysicsWorld::OnObjectLeaving(SceneObject& object) {
  for (auto& c : object.Components()) {
    if (auto* b = dynamic_cast<PhysicsBody*>(c.get())) _impl->Unregister(*b);
    else if (auto* col = dynamic_cast<Collider*>(c.get())) _impl->Unregister(*col);
    else if (auto* j = dynamic_cast<Joint*>(c.get())) _impl->Unregister(*j);
  }
  _impl->topologyDirty = true;
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const Ray& ray, float maxDistance, int layerMask) {
  // Infinity is accepted as a distance, only NaN is refused; the cut below turns it into 100000.
  if (!IsFinite(ray.origin) || !IsFinite(ray.direction) || std::isnan(maxDistance)) {
    Log::Error("[PhysicsWorld.Raycast] the ray or its distance is not finite; no hit");
    return std::nullopt;
  }
  Vec3 dir = ray.direction.Normalized();
  if (dir.SqrLength() == 0 || maxDistance <= 0) return std::nullopt;
  // Bullet works in single precision: an endless ray is cut to a long one.
  const float distance = std::min(maxDistance, 1e5f);
  _impl->SyncNodes();
  _impl->Flush();
  btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + dir * distance);
  LayerRayCallback cb(from, to, layerMask);
  _impl->world->rayTest(from, to, cb);
  if (!cb.hasHit()) return std::nullopt;
  // Not null here: `needsCollision` turns away objects without a record.
  auto* r = static_cast<BodyRecord*>(cb.m_collisionObject->getUserPointer());
  RaycastHit hit;
  hit.point = FromBt(cb.m_hitPointWorld);
  hit.normal = FromBt(cb.m_hitNormalWorld).Normalized();
  // The fraction is relative to the cut ray: 0.25 of a 40 unit ray gives a distance of 10.
  hit.distance = cb.m_closestHitFraction * distance;
  hit.node = r->node;
  hit.body = r->body;
  // The child index chooses a collider only when the body has several; with a single collider, or
  // an index out of range, the first one is reported.
  if (r->staticCollider) hit.collider = r->staticCollider;
  else if (!r->colliders.empty())
    hit.collider = (r->colliders.size() > 1 && cb.child >= 0 && static_cast<size_t>(cb.child) < r->colliders.size())
                       ? r->colliders[static_cast<size_t>(cb.child)]
                       : r->colliders[0];
  return hit;
}

Vec3 PhysicsWorld::Gravity() const { return FromBt(_impl->world->getGravity()); }

void PhysicsWorld::SetGravity(Vec3 g) {
  if (!IsFinite(g)) {
    Log::Error("[PhysicsWorld.SetGravity] gravity must be finite; unchanged");
    return;
  }
  _impl->world->setGravity(ToBt(g));
  for (auto& r : _impl->records)
    if (r->body && r->rb) {
      // Bullet's world-wide `setGravity` passes over sleeping bodies, so the settings are applied
      // again to each body's record, and those in the world are woken to react to the change.
      _impl->ApplySettings(*r);
      if (r->inWorld) r->rb->activate(true);
    }
}

const PhysicsSettings& PhysicsWorld::Defaults() {
  static const PhysicsSettings defaults;
  return defaults;
}

// Leaves out static colliders, and bodies that are still waiting to be built.
int PhysicsWorld::SimulatedBodyCount() const {
  return static_cast<int>(std::count_if(_impl->records.begin(), _impl->records.end(),
                                        [](const auto& r) { return r->body && r->inWorld; }));
}

int PhysicsWorld::TouchingPairCount() const { return static_cast<int>(_impl->touching.size()); }

}  // namespace platform
