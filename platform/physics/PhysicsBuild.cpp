// Turning components into Bullet objects: which body each collider belongs to, the shape
// of each body (one shape, or a compound around the centre of mass), its settings, and
// joints once both of their bodies stand in the world.
#include <algorithm>
#include <cmath>
#include <memory>

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/CollisionMatrix.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/WorldImpl.h"
#include "platform/scene/SceneObject.h"

namespace platform {

namespace {

// Climbs from the collider's own node, so the closest body wins. Null means no body above it,
// which makes the collider static.
PhysicsBody* NearestBody(const Collider& c) {
  for (const SceneNode* n = &c.Node(); n; n = n->Parent())
    if (PhysicsBody* b = n->Object().GetComponent<PhysicsBody>()) return b;
  return nullptr;
}

// Half the shortest side of the shape's box in its own frame: a 2 x 4 x 0.2 box gives about 0.1.
// ApplySettings derives the continuous collision limits from it.
float MinHalfExtent(const btCollisionShape& s) {
  btVector3 lo, hi;
  s.getAabb(btTransform::getIdentity(), lo, hi);
  btVector3 h = (hi - lo) * 0.5f;
  return std::min({h.x(), h.y(), h.z()});
}

}  // namespace

// Brings the Bullet world in line with the components. The order matters: ResolveTopology marks
// the shapes to build, and joints need both bodies standing in the world, so they come last.
void PhysicsWorldImpl::Flush() {
  // Bullet takes a body's group and mask when it is added, so a changed matrix reaches bodies
  // already in the world by taking them out and adding them again.
  if (CollisionMatrix::Version() != matrixVersion) {
    matrixVersion = CollisionMatrix::Version();
    for (auto& r : records)
      if (r->inWorld) {
        RemoveFromWorld(*r, false);
        AddToWorld(*r);
      }
  }
  if (topologyDirty) ResolveTopology();
  if (buildsPending) {
    // Cleared before the loops, because BuildBody raises it again for a body whose placement is
    // not finite; clearing it afterwards would lose that retry.
    buildsPending = false;
    // Static colliders enter the world first: Bullet solves contacts in the order their
    // pairs appear, and a stack solved from the ground up comes to rest (and sleeps) where
    // one solved the other way keeps rocking.
    for (size_t i = 0; i < records.size(); ++i)
      if (records[i]->shapeDirty && records[i]->IsStatic()) BuildStatic(*records[i]);
    for (size_t i = 0; i < records.size(); ++i)
      if (records[i]->shapeDirty && !records[i]->IsStatic()) BuildBody(*records[i]);
  }
  if (jointsPending) {
    // A joint whose bodies are not ready stays dirty without failing, and is looked at again when
    // jointsPending is next raised.
    jointsPending = false;
    for (auto& j : joints)
      if (j->dirty && !j->failed) BuildJoint(*j);
  }
}

// Compares the owner each collider should have with the one it has, and moves it between records
// where they differ. Colliders on doomed objects lose their owner and their static record alike.
void PhysicsWorldImpl::ResolveTopology() {
  topologyDirty = false;
  for (Collider* c : colliders) {
    const bool doomed = Doomed(c->GetObject());
    PhysicsBody* body = doomed ? nullptr : NearestBody(*c);
    // A body that belongs to another world gives no record here. Its collider then has no owner,
    // yet does not turn static either, since wantStatic looks at `body`.
    BodyRecord* want = (body && body->_world == &owner) ? body->_record : nullptr;
    if (c->_owner != want) {
      if (BodyRecord* old = c->_owner) {
        std::erase(old->colliders, c);
        // Both the record that loses the collider and the one that gains it need a new shape.
        // `failed` is cleared because the set of colliders that was refused no longer stands.
        old->shapeDirty = true;
        old->failed = false;
      }
      if (want) {
        want->colliders.push_back(c);
        want->shapeDirty = true;
        want->failed = false;
      }
      c->_owner = want;
      buildsPending = true;
    }
    const bool wantStatic = !doomed && !body;
    if (wantStatic && !c->_staticRecord) {
      BodyRecord* r = NewRecord();
      r->staticCollider = c;
      r->object = &c->GetObject();
      r->node = &c->Node();
      c->_staticRecord = r;
    } else if (!wantStatic && c->_staticRecord) {
      DestroyRecord(c->_staticRecord);
      c->_staticRecord = nullptr;
    }
  }
}

// Works in two phases: first a new shape for each collider, with the old body untouched, then the
// swap. A bad collider therefore never leaves a half-built compound; the whole body is taken out
// of the world instead.
void PhysicsWorldImpl::BuildBody(BodyRecord& r) {
  r.shapeDirty = false;
  r.failed = false;
  PhysicsBody& body = *r.body;
  const std::string& name = r.object->Name();
  SceneNode& bn = *r.node;
  const Vec3 bp = bn.Position();
  const Quat bq = bn.Rotation();
  // The sum stands for four checks: one infinite or NaN component makes it infinite or NaN.
  if (!IsFinite(bp) || !std::isfinite(bq.x + bq.y + bq.z + bq.w)) {
    // Not a fault of the body: try again once the node is placed somewhere real.
    if (!r.poseErrorLogged)
      Log::Errorf("[PhysicsWorld.Sync] {}: the node's placement is not finite and is ignored", name);
    // Limits the error to one line until the placement is finite again, while the two flags below
    // have each Flush try anew.
    r.poseErrorLogged = true;
    r.shapeDirty = true;
    buildsPending = true;
    return;
  }
  r.poseErrorLogged = false;
  const Quat inv = bq.Inverse();

  // One collider's finished shape, placed relative to the body's node. The volume serves as its
  // weight when the mass is shared out.
  struct Child {
    std::unique_ptr<btCollisionShape> shape;
    btTransform frame;
    float volume;
    Material material;
  };
  std::vector<Child> children;
  r.shapePath.clear();
  // The one way out for a collider that cannot be built; the shapes made so far go with
  // `children`.
  auto refuse = [&](const std::string& why) {
    Log::Errorf("[PhysicsBody.Build] {}: {}; no body created", name, why);
    r.failed = true;
    r.lastScale = bn.LossyScale();
    // The body is not coming back here, so whatever rested on it is woken to react.
    RemoveFromWorld(r, true);
    ForgetJointsOf(&r);
  };
  for (Collider* c : r.colliders) {
    SceneNode& cn = c->Node();
    // Notes the nodes from the collider up to the body, with the versions this build used. The
    // body's own node is left out, since moving it does not shift the parts against each other.
    for (const SceneNode* n = &cn; n && n != &bn; n = n->Parent()) r.shapePath.emplace_back(n, n->Version());
    Vec3 scale = cn.LossyScale();
    Collider::ShapeInfo info;
    info.clipper = &clipper;
    std::string problem;
    if (!IsFinite(scale) || !IsFinite(c->Center())) problem = "its placement or centre is not finite";
    else if (!c->CreateShape(scale, info, problem) && problem.empty()) problem = "its shape is degenerate";
    // Takes ownership before the check, so a shape that came with a problem is freed as well.
    std::unique_ptr<btCollisionShape> shape(info.shape);
    if (!problem.empty() || !shape) {
      const TypeInfo* type = TypeRegistry::Find(typeid(*c));
      refuse(fmt::format("{} on \"{}\": {}", type ? type->shortName : "collider", c->GetObject().Name(), problem));
      return;
    }
    // The collider's pose in the body's frame. With the body at x = 1, the centre at x = 3 and no
    // rotation, the origin is x = 2, plus the shape's centroid turned into the body's frame.
    Quat rel = inv * cn.Rotation();
    Vec3 origin = inv * (cn.TransformPoint(c->Center()) - bp) + rel * info.centroid;
    if (!IsFinite(origin) || !std::isfinite(rel.x + rel.y + rel.z + rel.w)) {
      refuse(fmt::format("the placement of \"{}\" is not finite", c->GetObject().Name()));
      return;
    }
    children.push_back({std::move(shape), Frame(origin, rel), info.volume, {c->Friction(), c->Bounciness()}});
  }

  // Replace the shape while the body is out of the world.
  RemoveFromWorld(r, false);
  // Joint frames are measured from the centre of mass, which is about to change; MarkJointsOf at
  // the end has them made again.
  ForgetJointsOf(&r);
  // The live btRigidBody still points at the old shapes, so they are held until it has been given
  // the new one.
  std::unique_ptr<btCollisionShape> oldShape = std::move(r.shape);
  std::vector<std::unique_ptr<btCollisionShape>> oldChildren = std::move(r.childShapes);
  r.childShapes.clear();
  r.materials.clear();
  r.minHalfExtent = 0;
  if (children.empty()) {
    // A body without colliders is a point mass that collides with nothing.
    r.shape = std::make_unique<btEmptyShape>();
    r.principal.setIdentity();
    // Without some inertia, torque could not turn the point mass. A mass of 2 makes this 0.2 on
    // each axis.
    r.unitInertia = btVector3(0.1f, 0.1f, 0.1f);
    r.materials.push_back({settings.defaultFriction, 0});
  } else if (children.size() == 1) {
    r.shape = std::move(children[0].shape);
    // A single shape needs no compound: the rigid body's origin sits at the shape's own, and
    // `principal` carries the offset from the node.
    r.principal = children[0].frame;
    r.shape->calculateLocalInertia(1, r.unitInertia);
    r.materials.push_back(children[0].material);
    r.minHalfExtent = MinHalfExtent(*r.shape);
  } else {
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(children.size()));
    // Weights are shares of volume, as if the density were even: volumes 1 and 3 give 0.25 and
    // 0.75. They sum to 1, so the resulting inertia is for unit mass and ApplySettings can scale
    // it by the real one.
    float total = 0;
    for (const Child& c : children) total += c.volume;
    std::vector<btScalar> masses;
    r.minHalfExtent = 1e30f;
    for (Child& c : children) {
      compound->addChildShape(c.frame, c.shape.get());
      masses.push_back(total > 0 ? c.volume / total : 1.0f / static_cast<float>(children.size()));
      r.materials.push_back(c.material);
      r.minHalfExtent = std::min(r.minHalfExtent, MinHalfExtent(*c.shape));
      // The compound keeps raw pointers and does not own its children. Moving the unique_ptr
      // leaves the shape's address as it was.
      r.childShapes.push_back(std::move(c.shape));
    }
    btTransform principal;
    btVector3 inertia;
    compound->calculatePrincipalAxisTransform(masses.data(), principal, inertia);
    // Bullet takes a body's origin as its centre of mass, so the children are shifted to lie
    // around it, and r.principal leads back to the node. The `false` puts off the bounds, which
    // are recalculated once after the loop.
    btTransform toPrincipal = principal.inverse();
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
      compound->updateChildTransform(i, toPrincipal * compound->getChildTransform(i), false);
    compound->recalculateLocalAabb();
    r.principal = principal;
    r.unitInertia = inertia;
    r.shape = std::move(compound);
  }
  r.principalInverse = r.principal.inverse();
  r.principalIdentity = r.principal == btTransform::getIdentity();

  const btTransform world = Frame(bp, bq) * r.principal;
  // A rebuild keeps the same btRigidBody, so its velocity and id last through a change of shape.
  if (!r.rb) {
    btRigidBody::btRigidBodyConstructionInfo ci(body.Mass(), nullptr, r.shape.get(), r.unitInertia * body.Mass());
    r.rb = std::make_unique<btRigidBody>(ci);
    r.id = nextId++;
  } else {
    r.rb->setCollisionShape(r.shape.get());
  }
  r.rb->setCenterOfMassTransform(world);
  // Released now that the body holds its new shape; the compound goes before the children it
  // points to.
  oldShape.reset();
  oldChildren.clear();
  // Settings come before AddToWorld because Bullet overwrites a dynamic body's gravity on adding
  // unless the flag set there forbids it.
  ApplySettings(r);
  AddToWorld(r);
  r.rb->activate(true);
  WakeAround(r);
  RememberPose(r);
  // Comes after AddToWorld, since BuildJoint does nothing for a body that is not in the world.
  MarkJointsOf(&r);
}

// Builds the one shape of a collider without a body. The old one leaves the world first and wakes
// its neighbours, so after a refusal nothing stands there and what leaned on it can move.
void PhysicsWorldImpl::BuildStatic(BodyRecord& r) {
  r.shapeDirty = false;
  r.failed = false;
  Collider& c = *r.staticCollider;
  SceneNode& n = c.Node();
  RemoveFromWorld(r, true);
  Vec3 p = n.Position();
  Quat q = n.Rotation();
  Vec3 scale = n.LossyScale();
  Collider::ShapeInfo info;
  info.clipper = &clipper;
  std::string problem;
  if (!IsFinite(p) || !IsFinite(scale) || !std::isfinite(q.x + q.y + q.z + q.w) || !IsFinite(c.Center()))
    problem = "its placement or centre is not finite";
  else if (!c.CreateShape(scale, info, problem) && problem.empty())
    problem = "its shape is degenerate";
  std::unique_ptr<btCollisionShape> shape(info.shape);
  if (!problem.empty() || !shape) {
    const TypeInfo* type = TypeRegistry::Find(typeid(c));
    Log::Errorf("[Collider.Build] {}: {}: {}; no collider created", r.object->Name(),
                type ? type->shortName : "collider", problem);
    r.failed = true;
    r.lastScale = scale;
    return;
  }
  r.shape = std::move(shape);
  // No rotation is needed, as the shape shares the node's axes. A centre of (1, 0, 0) under a
  // scale of (2, 1, 1) gives an offset of (2, 0, 0), plus the centroid.
  r.principal = Frame(Vec3::Scale(c.Center(), scale) + info.centroid, Quat::Identity());
  r.principalInverse = r.principal.inverse();
  r.principalIdentity = r.principal == btTransform::getIdentity();
  r.materials.assign(1, {c.Friction(), c.Bounciness()});
  if (!r.rb) {
    // Zero mass is what makes a Bullet body static.
    btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, r.shape.get(), btVector3(0, 0, 0));
    r.rb = std::make_unique<btRigidBody>(ci);
    r.id = nextId++;
  } else {
    r.rb->setCollisionShape(r.shape.get());
  }
  r.rb->setCenterOfMassTransform(Frame(p, q) * r.principal);
  // Set directly because ApplySettings reads a PhysicsBody, which this record does not have.
  r.rb->setFriction(c.Friction());
  r.rb->setRestitution(c.Bounciness());
  r.rb->setUserPointer(&r);
  r.rb->setUserIndex(r.id);
  AddToWorld(r);
  WakeAround(r);
  RememberPose(r);
}

// Can run again on a live body: each flag is set or cleared afresh, so switching between kinematic
// and dynamic leaves nothing behind. It needs the materials and unit inertia in place.
void PhysicsWorldImpl::ApplySettings(BodyRecord& r) {
  PhysicsBody& b = *r.body;
  btRigidBody& rb = *r.rb;
  int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                          btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  // Bullet keeps one friction and one restitution per body. When the parts differ, the flag asks
  // for a callback per contact; otherwise the first material below speaks for the whole body.
  bool mixed = false;
  for (const Material& m : r.materials)
    mixed |= m.friction != r.materials[0].friction || m.bounciness != r.materials[0].bounciness;
  if (mixed) flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  const bool kinematic = b.IsKinematic();
  if (kinematic) {
    rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    rb.setMassProps(0, btVector3(0, 0, 0));
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    // Bullet must not let a kinematic body fall asleep, or it would stop following its node.
    rb.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    rb.setCollisionFlags(flags);
    rb.setMassProps(b.Mass(), r.unitInertia * b.Mass());
    // Without this a body that was kinematic before would never be able to sleep.
    if (rb.getActivationState() == DISABLE_DEACTIVATION) rb.forceActivationState(ACTIVE_TAG);
  }
  // setMassProps changes the local inertia; the world-space tensor has to be worked out again from
  // it.
  rb.updateInertiaTensor();
  rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  rb.setGravity(b.UseGravity() && !kinematic ? world->getGravity() : btVector3(0, 0, 0));
  // Bullet's own damping stays off, as drag follows the rule given in PhysicsBody.h and would
  // otherwise count twice.
  rb.setDamping(0, 0);
  Freeze f = b.Constraints();
  // A frozen axis gets factor 0, a free one 1: freezing PositionY gives (1, 0, 1). Scaling the
  // present velocities by it too stops motion along a frozen axis at once.
  auto on = [f](Freeze axis) { return Any(f & axis) ? 0.0f : 1.0f; };
  btVector3 lin(on(Freeze::PositionX), on(Freeze::PositionY), on(Freeze::PositionZ));
  btVector3 ang(on(Freeze::RotationX), on(Freeze::RotationY), on(Freeze::RotationZ));
  rb.setLinearFactor(lin);
  rb.setAngularFactor(ang);
  rb.setLinearVelocity(rb.getLinearVelocity() * lin);
  rb.setAngularVelocity(rb.getAngularVelocity() * ang);
  // Zero is a threshold in its own right; a negative value falls back to the world's default.
  float linSleep = b.LinearSleepThreshold() >= 0 ? b.LinearSleepThreshold() : settings.linearSleepThreshold;
  float angSleep = b.AngularSleepThreshold() >= 0 ? b.AngularSleepThreshold() : settings.angularSleepThreshold;
  rb.setSleepingThresholds(linSleep, angSleep);
  rb.setFriction(r.materials.empty() ? settings.defaultFriction : r.materials[0].friction);
  rb.setRestitution(r.materials.empty() ? 0 : r.materials[0].bounciness);
  // The thinner the body, the shorter the move that calls for a swept test. A body without
  // colliders has extent 0 and gets 0, which turns the test off, as for kinematic ones.
  if (!kinematic && r.minHalfExtent > 0) {
    rb.setCcdMotionThreshold(r.minHalfExtent * settings.ccdMotionFraction);
    rb.setCcdSweptSphereRadius(r.minHalfExtent * settings.ccdSphereFraction);
  } else {
    rb.setCcdMotionThreshold(0);
    rb.setCcdSweptSphereRadius(0);
  }
  rb.setUserPointer(&r);
  rb.setUserIndex(r.id);
}

// Does nothing for a body already added or one that never got a btRigidBody. The layer is read
// here, so a new layer takes effect when the body is next added.
void PhysicsWorldImpl::AddToWorld(BodyRecord& r) {
  if (r.inWorld || !r.rb) return;
  r.layer = r.object->Layer();
  const bool inRange = r.layer >= 0 && r.layer < Layers::kCount;
  const bool collides = inRange && (r.IsStatic() || (r.body->DetectCollisions() && !r.colliders.empty()));
  // Layer 3 gives group 8. With group and mask 0 the body pairs with nothing but is still
  // simulated; that is the lot of a layer out of range, of DetectCollisions off and of a body
  // without colliders.
  const int group = collides ? static_cast<int>(1u << r.layer) : 0;
  const int mask = collides ? static_cast<int>(CollisionMatrix::MaskFor(r.layer)) : 0;
  world->addRigidBody(r.rb.get(), group, mask);
  r.inWorld = true;
  r.wasActive = true;
}

void PhysicsWorldImpl::RemoveFromWorld(BodyRecord& r, bool wakeNeighbours) {
  if (!r.inWorld) return;
  btVector3 lo, hi;
  r.rb->getAabb(lo, hi);
  world->removeRigidBody(r.rb.get());
  r.inWorld = false;
  // Runs after the removal, so the body itself is not among those found.
  if (wakeNeighbours) WakeAround(lo, hi);
}

// Wakes the sleeping dynamic bodies whose boxes touch the given one. The padding reaches those
// resting a hair's breadth away: a low edge at 1.0 is tested from 0.95.
void PhysicsWorldImpl::WakeAround(const btVector3& lo, const btVector3& hi) {
  struct Waker : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
      auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (o && !o->isStaticOrKinematicObject() && !o->isActive()) o->activate(true);
      return true;
    }
  } waker;
  const btVector3 pad(0.05f, 0.05f, 0.05f);
  broadphase.aabbTest(lo - pad, hi + pad, waker);
}

void PhysicsWorldImpl::WakeAround(BodyRecord& r) {
  if (!r.inWorld) return;
  btVector3 lo, hi;
  r.rb->getAabb(lo, hi);
  WakeAround(lo, hi);
}

// Takes pose, parent and version together, so that they describe the one state of the node the
// body was placed from.
void PhysicsWorldImpl::RememberPose(BodyRecord& r) {
  SceneNode& n = *r.node;
  r.lastParent = n.Parent();
  r.lastPos = n.Position();
  r.lastRot = n.Rotation();
  r.lastScale = n.LossyScale();
  r.lastVersion = n.Version();
}

// Ends in one of three ways: built and no longer dirty; failed, with an error, so that Flush
// passes over it; or a silent return that leaves it dirty because a body is not there yet.
void PhysicsWorldImpl::BuildJoint(JointRecord& j) {
  if (j.constraint) {
    // The world holds a raw pointer to the constraint, so it has to let go before the object is
    // destroyed.
    world->removeConstraint(j.constraint.get());
    j.constraint.reset();
  }
  Joint& joint = *j.joint;
  const std::string& name = joint.GetObject().Name();
  PhysicsBody* self = joint.GetObject().GetComponent<PhysicsBody>();
  if (!self) {
    Log::Errorf("[Joint.Build] {}: a joint needs a PhysicsBody on its own object; joint not made", name);
    j.failed = true;
    return;
  }
  BodyRecord* a = self->_record;
  if (!a || !a->inWorld) return;  // made when the body is
  BodyRecord* b = nullptr;
  // Tells a joint that was given a body from one tied to the world. If that body is gone, the
  // joint must not turn into a world joint.
  if (joint._wantsConnected) {
    PhysicsBody* other = joint.ConnectedBody();
    if (!other) return;  // the connected body is gone: the joint stays slack
    b = other->_record;
    if (other == self) {
      Log::Errorf("[Joint.Build] {}: a joint cannot connect a body to itself; joint not made", name);
      j.failed = true;
      return;
    }
    if (!b || !b->inWorld) return;
  }
  SceneNode& n = joint.Node();
  Vec3 anchor = n.TransformPoint(joint.Anchor());
  Quat frameRot = n.Rotation();
  auto* hinge = dynamic_cast<HingeJoint*>(&joint);
  if (hinge) {
    Vec3 axis = n.TransformDirection(hinge->_axis).Normalized();
    if (axis.SqrLength() == 0 || !IsFinite(axis)) {
      Log::Errorf("[HingeJoint.Build] {}: the axis must be a non-zero finite direction; joint not made", name);
      j.failed = true;
      return;
    }
    // Bullet's hinge turns about the z axis of its frame, so the frame is turned to bring z onto
    // the wanted axis.
    frameRot = Quat::FromToRotation({0, 0, 1}, axis);
  }
  if (!IsFinite(anchor)) {
    Log::Errorf("[Joint.Build] {}: the anchor is not finite; joint not made", name);
    j.failed = true;
    return;
  }
  btTransform worldFrame = Frame(anchor, frameRot);
  // The same world frame seen from each body's centre of mass. Both sides agree at this moment, so
  // the joint starts without strain and a hinge reads zero in the present pose.
  btTransform inA = a->rb->getCenterOfMassTransform().inverse() * worldFrame;
  btTransform inB = b ? b->rb->getCenterOfMassTransform().inverse() * worldFrame : worldFrame;
  btRigidBody& other = b ? *b->rb : *fixedBody;
  if (hinge) {
    auto c = std::make_unique<btHingeConstraint>(*a->rb, other, inA, inB);
    // Bullet wants radians: limits of -45 and 45 become about -0.785 and 0.785.
    if (hinge->_useLimits) c->setLimit(hinge->_minAngle * kDeg2Rad, hinge->_maxAngle * kDeg2Rad);
    j.constraint = std::move(c);
  } else {
    j.constraint = std::make_unique<btFixedConstraint>(*a->rb, other, inA, inB);
  }
  // The second argument switches collisions between the joined bodies off, hence the negation.
  world->addConstraint(j.constraint.get(), !joint.EnableCollision());
  // A sleeping body would not answer to the new constraint.
  a->rb->activate(true);
  if (b) b->rb->activate(true);
  j.a = a;
  j.b = b;
  j.dirty = false;
}

}  // namespace platform
