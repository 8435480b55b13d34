// One fixed step: follow moved nodes, step Bullet, write moving bodies back, and hand out
// the contacts that began.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/WorldImpl.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace platform {

namespace {

bool FiniteQuat(Quat q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

void DispatchTo(const Ref<SceneObject>& target, const Contact& contact) {
  SceneObject* o = target.Get();
  if (!o || !o->ActiveInHierarchy() || Doomed(*o)) return;
  // By index: a handler may add components or hide the object.
  for (size_t i = 0; i < o->Components().size(); ++i) {
    Component* c = o->Components()[i].get();
    if (c->Enabled() && !c->IsRemovalRequested()) c->OnContactBegin(contact);
    if (!o->ActiveInHierarchy()) break;
  }
}

}  // namespace

void DragWorld::integrateTransforms(btScalar dt) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* rb = m_nonStaticRigidBodies[i];
    if (!rb->isActive() || rb->isStaticOrKinematicObject()) continue;
    auto* r = static_cast<BodyRecord*>(rb->getUserPointer());
    if (!r || !r->body) continue;
    const btScalar kl = std::max(btScalar(0), 1 - r->body->Drag() * dt);
    const btScalar ka = std::max(btScalar(0), 1 - r->body->AngularDrag() * dt);
    rb->setLinearVelocity(rb->getLinearVelocity() * rb->getLinearFactor() * kl);
    rb->setAngularVelocity(rb->getAngularVelocity() * rb->getAngularFactor() * ka);
  }
  btDiscreteDynamicsWorld::integrateTransforms(dt);
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
      !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
    return false;
  auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
  auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
  if (o0->isStaticOrKinematicObject() && o1->isStaticOrKinematicObject()) return false;
  auto* r0 = static_cast<const BodyRecord*>(o0->getUserPointer());
  auto* r1 = static_cast<const BodyRecord*>(o1->getUserPointer());
  return !(r0 && r1 && r0->fragmentGroup != 0 && r0->fragmentGroup == r1->fragmentGroup);
}

void PhysicsWorldImpl::Step(float dt) {
  lastDt = dt;
  SyncNodes();
  Flush();
  world->stepSimulation(dt, 0, dt);
  WriteBack();
  CollectContacts();
  UpdateFragmentGroups();
  Dispatch();
}

void PhysicsWorldImpl::SyncNodes() {
  scratch.clear();
  const uint64_t shape = scene.StructureVersion();
  for (auto& rec : records) {
    BodyRecord& r = *rec;
    if (r.aliveAt != shape) {
      if (Doomed(*r.object)) {
        scratch.push_back(&r);
        continue;
      }
      r.aliveAt = shape;
    }
    if (!r.inWorld) {
      // A pending build places the body itself. One that failed on its scale is tried
      // again once the scale changes to something finite.
      if (r.failed) {
        const Vec3 s = r.node->LossyScale();
        if (IsFinite(s) && s != r.lastScale) {
          r.failed = false;
          r.shapeDirty = true;
          buildsPending = true;
        }
      }
      continue;
    }
    if (r.object->Layer() != r.layer) {
      RemoveFromWorld(r, false);
      AddToWorld(r);
    }
    SceneNode& n = *r.node;
    if (!r.shapeDirty) {
      bool moved = n.Parent() != r.lastParent;  // a new parent may mean a new owner
      for (const auto& [node, version] : r.shapePath) moved |= node->Version() != version;
      if (moved) {
        r.shapeDirty = true;
        buildsPending = true;
        topologyDirty = true;
        continue;  // the rebuild places it
      }
    }
    const bool root = n.Parent() == nullptr;
    if (root && n.Version() == r.lastVersion) continue;
    const Vec3 p = n.Position();
    const Quat q = n.Rotation();
    const Vec3 s = root ? n.LocalScale() : n.LossyScale();
    if (p == r.lastPos && q == r.lastRot && s == r.lastScale) {
      r.lastVersion = n.Version();
      continue;
    }
    if (!IsFinite(p) || !FiniteQuat(q) || !IsFinite(s)) {
      if (!r.poseErrorLogged)
        Log::Errorf("[PhysicsWorld.Sync] {}: the node's placement is not finite and is ignored",
                    r.object->Name());
      r.poseErrorLogged = true;
      continue;
    }
    r.poseErrorLogged = false;
    if (s != r.lastScale) {  // the shapes change size: rebuild, which also places the body
      r.shapeDirty = true;
      buildsPending = true;
      continue;
    }
    Teleport(r, p, q);
  }
  // Bodies of objects being destroyed leave the simulation now, not at the end of the frame.
  for (BodyRecord* r : scratch) {
    if (PhysicsBody* b = r->body) {
      DestroyRecord(r);
      b->_record = nullptr;
    } else {
      Collider* c = r->staticCollider;
      DestroyRecord(r);
      if (c) c->_staticRecord = nullptr;
    }
    topologyDirty = true;
  }
  scratch.clear();
}

void PhysicsWorldImpl::Teleport(BodyRecord& r, Vec3 p, Quat q) {
  btRigidBody& rb = *r.rb;
  btVector3 lo0, hi0, lo1, hi1;
  rb.getAabb(lo0, hi0);
  const btTransform t = Frame(p, q) * r.principal;
  if (r.IsStatic()) {
    rb.setCenterOfMassTransform(t);
  } else if (r.body->IsKinematic()) {
    // Bullet turns the move into the kinematic velocity that pushes others; a long jump
    // is a placement instead.
    if (Vec3::Distance(p, r.lastPos) > settings.kinematicTeleportDistance) rb.setCenterOfMassTransform(t);
    else rb.setWorldTransform(t);
  } else {
    rb.setCenterOfMassTransform(t);
    rb.activate(true);
  }
  world->updateSingleAabb(&rb);
  rb.getAabb(lo1, hi1);
  lo0.setMin(lo1);
  hi0.setMax(hi1);
  WakeAround(lo0, hi0);
  RememberPose(r);
}

void PhysicsWorldImpl::WriteBack() {
  for (auto& rec : records) {
    BodyRecord& r = *rec;
    if (!r.body || !r.inWorld || r.body->IsKinematic()) continue;
    btRigidBody& rb = *r.rb;
    const bool active = rb.isActive();
    if (!active && !r.wasActive) continue;  // asleep since before this step
    r.wasActive = active;
    btTransform t = rb.getWorldTransform();
    if (!r.principalIdentity) t = t * r.principalInverse;
    if (!IsFinite(t)) {
      Log::Errorf("[PhysicsWorld.Step] {}: the simulation went out of range; the body is put back", r.object->Name());
      rb.setCenterOfMassTransform(Frame(r.lastPos, r.lastRot) * r.principal);
      rb.setLinearVelocity(btVector3(0, 0, 0));
      rb.setAngularVelocity(btVector3(0, 0, 0));
      continue;
    }
    const Vec3 p = FromBt(t.getOrigin());
    const Quat q = FromBt(t.getRotation());
    SceneNode& n = *r.node;
    if (!n.Parent()) {
      n.SetLocalPosition(p);
      n.SetLocalRotation(q);
      r.lastPos = n.LocalPosition();
      r.lastRot = n.LocalRotation();
    } else {
      n.SetPositionAndRotation(p, q);
      r.lastPos = n.Position();
      r.lastRot = n.Rotation();
    }
    r.lastVersion = n.Version();
  }
}

void PhysicsWorldImpl::CollectContacts() {
  pairs.clear();
  const int count = dispatcher.getNumManifolds();
  // No more pairs touch than there are manifolds: room for all of them now means a frame in
  // which bodies start touching allocates nothing unless the broadphase itself grew.
  const size_t room = static_cast<size_t>(count);
  if (pairs.capacity() < room) pairs.reserve(room * 2);
  if (touchingNext.capacity() < room) touchingNext.reserve(room * 2);
  for (int i = 0; i < count; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    bool touch = false;
    for (int k = 0; k < m->getNumContacts() && !touch; ++k)
      touch = m->getContactPoint(k).getDistance() <= settings.contactDistance;
    if (!touch) continue;
    uint32_t a = static_cast<uint32_t>(m->getBody0()->getUserIndex());
    uint32_t b = static_cast<uint32_t>(m->getBody1()->getUserIndex());
    if (a > b) std::swap(a, b);
    pairs.push_back({(static_cast<uint64_t>(a) << 32) | b, i});
  }
  std::sort(pairs.begin(), pairs.end());
  touchingNext.clear();
  eventCount = 0;
  size_t prev = 0;
  for (size_t k = 0; k < pairs.size();) {
    const uint64_t key = pairs[k].key;
    size_t end = k;
    while (end < pairs.size() && pairs[end].key == key) ++end;
    touchingNext.push_back(key);
    while (prev < touching.size() && touching[prev] < key) ++prev;
    btPersistentManifold* m0 = dispatcher.getManifoldByIndexInternal(pairs[k].manifold);
    auto* ra = static_cast<BodyRecord*>(m0->getBody0()->getUserPointer());
    auto* rb = static_cast<BodyRecord*>(m0->getBody1()->getUserPointer());
    const bool restarted = (ra && ra->restartContacts) || (rb && rb->restartContacts);
    const bool known = prev < touching.size() && touching[prev] == key && !restarted;
    if (!known) {
      if (ra && rb) {
        if (ra->id > rb->id) std::swap(ra, rb);
        if (eventCount == events.size()) events.emplace_back();
        ContactEvent& ev = events[eventCount++];
        ev.first = ra->object;
        ev.second = rb->object;
        ev.forFirst.node = rb->node, ev.forFirst.object = rb->object, ev.forFirst.body = rb->body;
        ev.forSecond.node = ra->node, ev.forSecond.object = ra->object, ev.forSecond.body = ra->body;
        ev.forFirst.points.clear();
        ev.forSecond.points.clear();
        ev.forFirst.impulse = ev.forSecond.impulse = 0;
        for (size_t e = k; e < end; ++e) {
          btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(pairs[e].manifold);
          // Bullet's normal points from body 1 towards body 0.
          const float sign = m->getBody0()->getUserPointer() == ra ? 1.0f : -1.0f;
          for (int p = 0; p < m->getNumContacts(); ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            if (pt.getDistance() > settings.contactDistance) continue;
            Vec3 mid = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            Vec3 normal = FromBt(pt.m_normalWorldOnB) * sign;
            ev.forFirst.points.push_back({mid, normal});
            ev.forSecond.points.push_back({mid, -normal});
            ev.forFirst.impulse += pt.getAppliedImpulse();
            ev.forSecond.impulse += pt.getAppliedImpulse();
          }
        }
      }
    }
    k = end;
  }
  touching.swap(touchingNext);
  for (auto& r : records) r->restartContacts = false;
}

void PhysicsWorldImpl::UpdateFragmentGroups() {
  for (auto& g : fragmentGroups) {
    --g.stepsLeft;
    if (g.stepsLeft > 0) {
      // A fragment whose box no longer meets a sibling's leaves the group: any later
      // overlap is then a fresh broadphase pair that the filter lets through.
      std::vector<BodyRecord*> apart;
      for (BodyRecord* m : g.members) {
        if (!m->inWorld) continue;
        const btBroadphaseProxy* pm = m->rb->getBroadphaseHandle();
        bool near = false;
        for (BodyRecord* o : g.members) {
          if (o == m || !o->inWorld) continue;
          const btBroadphaseProxy* po = o->rb->getBroadphaseHandle();
          if (TestAabbAgainstAabb2(pm->m_aabbMin, pm->m_aabbMax, po->m_aabbMin, po->m_aabbMax)) {
            near = true;
            break;
          }
        }
        if (!near) apart.push_back(m);
      }
      for (BodyRecord* m : apart) {
        m->fragmentGroup = 0;
        std::erase(g.members, m);
      }
    } else {
      // Time is up: siblings still in touch meet as ordinary bodies. Re-adding makes the
      // broadphase report the pairs it had filtered out.
      for (BodyRecord* m : g.members) {
        m->fragmentGroup = 0;
        if (m->inWorld) {
          RemoveFromWorld(*m, false);
          AddToWorld(*m);
        }
      }
      g.members.clear();
    }
    if (g.members.size() == 1) {
      g.members[0]->fragmentGroup = 0;
      g.members.clear();
    }
  }
  std::erase_if(fragmentGroups, [](const FragmentGroup& g) { return g.members.empty(); });
}

void PhysicsWorldImpl::Dispatch() {
  if (eventCount == 0) return;
  const size_t count = eventCount;
  eventCount = 0;
  if (dispatchDepth > 0) {
    // A handler stepped the world again: its events go out from a batch of their own, so
    // the pool being handed out above stays as it is.
    std::vector<ContactEvent> batch(std::make_move_iterator(events.begin()),
                                    std::make_move_iterator(events.begin() + static_cast<std::ptrdiff_t>(count)));
    for (const ContactEvent& ev : batch) {
      DispatchTo(ev.first, ev.forFirst);
      DispatchTo(ev.second, ev.forSecond);
    }
    return;
  }
  // Handed out from the other pool, so a handler that steps the world fills `events`.
  dispatching.swap(events);
  ++dispatchDepth;
  for (size_t i = 0; i < count; ++i) {
    DispatchTo(dispatching[i].first, dispatching[i].forFirst);
    DispatchTo(dispatching[i].second, dispatching[i].forSecond);
  }
  --dispatchDepth;
  if (eventCount == 0) events.swap(dispatching);  // the larger pool back in front
}

}  // namespace platform
