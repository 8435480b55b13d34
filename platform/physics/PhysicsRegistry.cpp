// Components joining and leaving the world. Everything here is cheap bookkeeping: the
// Bullet objects are built lazily by Flush, so fields set right after AddComponent, and
// colliders added after their body, are all seen by the first build.
#include <algorithm>

#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/WorldImpl.h"
#include "platform/scene/SceneObject.h"

namespace platform {

// Ties components to the records that Bullet objects hang from, with pointers both ways that are
// cleared on either side when one leaves. Joining or changing mostly sets flags (buildsPending,
// jointsPending, topologyDirty), and each Step calls Flush before Bullet runs. Leaving acts at
// once, since a record's memory goes with it. Two small checks, on finite transforms and on
// pending destruction, serve the stepping code too.
bool IsFinite(const btTransform& t) {
  const btVector3& o = t.getOrigin();
  btQuaternion q = t.getRotation();
  return std::isfinite(o.x()) && std::isfinite(o.y()) && std::isfinite(o.z()) && std::isfinite(q.x()) &&
         std::isfinite(q.y()) && std::isfinite(q.z()) && std::isfinite(q.w());
}

// A destroy request on any ancestor counts, because the walk goes from the object's own node up to
// the root.
bool Doomed(const SceneObject& object) {
  for (const SceneNode* n = &object.Node(); n; n = n->Parent())
    if (n->Object().IsDestroyRequested()) return true;
  return false;
}

BodyRecord* PhysicsWorldImpl::NewRecord() {
  auto rec = std::make_unique<BodyRecord>();
  rec->index = records.size();
  BodyRecord* raw = rec.get();
  records.push_back(std::move(rec));
  buildsPending = true;
  return raw;
}

// The order matters: constraints refer to the Bullet body, so they must be removed while the
// record is still alive, and a fragment group left holding the record would keep a dangling
// pointer.
void PhysicsWorldImpl::DestroyRecord(BodyRecord* r) {
  if (!r) return;
  RemoveFromWorld(*r, true);
  ForgetJointsOf(r);
  LeaveFragmentGroup(r);
  for (Collider* c : r->colliders)
    if (c->_owner == r) c->_owner = nullptr;
  if (r->staticCollider && r->staticCollider->_staticRecord == r) r->staticCollider->_staticRecord = nullptr;
  if (r->body && r->body->_record == r) r->body->_record = nullptr;
  size_t i = r->index;
  // The last record fills the gap, so removal needs no shifting: with 5 records, destroying index
  // 1 moves record 4 there and sets its index to 1. Record order is therefore not stable.
  if (i + 1 != records.size()) {
    std::swap(records[i], records.back());
    records[i]->index = i;
  }
  records.pop_back();  // frees r
}

// The joint records survive without their two sides, marked dirty so that they can be resolved
// again.
void PhysicsWorldImpl::ForgetJointsOf(BodyRecord* r) {
  for (auto& j : joints) {
    if (j->a != r && j->b != r) continue;
    if (j->constraint) world->removeConstraint(j->constraint.get());
    j->constraint.reset();
    j->a = j->b = nullptr;
    j->dirty = true;
    jointsPending = true;
  }
}

// Joints with no constraint that have not failed are marked whichever body r is, since their a and
// b may still be null and could not match it.
void PhysicsWorldImpl::MarkJointsOf(BodyRecord* r) {
  for (auto& j : joints)
    if (j->a == r || j->b == r || (!j->constraint && !j->failed)) {
      j->dirty = true;
      jointsPending = true;
    }
}

// Group 0 means none. A group left with one member or none is cleared away by
// UpdateFragmentGroups.
void PhysicsWorldImpl::LeaveFragmentGroup(BodyRecord* r) {
  if (!r->fragmentGroup) return;
  for (auto& g : fragmentGroups)
    if (g.id == r->fragmentGroup) std::erase(g.members, r);
  r->fragmentGroup = 0;
}

void PhysicsWorldImpl::Register(PhysicsBody& b) {
  if (b._record || Doomed(b.GetObject())) return;
  BodyRecord* r = NewRecord();
  r->body = &b;
  r->object = &b.GetObject();
  r->node = &b.Node();
  b._record = r;
  b._world = &owner;
  topologyDirty = true;
}

void PhysicsWorldImpl::Unregister(PhysicsBody& b) {
  BodyRecord* r = b._record;
  b._world = nullptr;
  if (!r) return;
  DestroyRecord(r);
  b._record = nullptr;
  topologyDirty = true;
}

void PhysicsWorldImpl::Register(Collider& c) {
  // A collider is in `colliders` exactly while it names this world (Unregister clears it):
  // no search through every collider of the scene for each new one.
  if (c._world == &owner) return;
  colliders.push_back(&c);
  c._world = &owner;
  topologyDirty = true;
}

void PhysicsWorldImpl::Unregister(Collider& c) {
  c._world = nullptr;
  auto it = std::find(colliders.begin(), colliders.end(), &c);
  if (it == colliders.end()) return;
  colliders.erase(it);
  // The body outlives its collider, so it only needs a new shape; a static record stands for this
  // collider alone and is destroyed below.
  if (BodyRecord* o = c._owner) {
    std::erase(o->colliders, &c);
    o->shapeDirty = true;
    buildsPending = true;
    c._owner = nullptr;
  }
  if (c._staticRecord) DestroyRecord(c._staticRecord);
  c._staticRecord = nullptr;
}

void PhysicsWorldImpl::ColliderChanged(Collider& c) {
  if (BodyRecord* o = c._owner) o->shapeDirty = true;
  if (BodyRecord* s = c._staticRecord) s->shapeDirty = true;
  if (c._owner || c._staticRecord) {
    // A record whose build failed gets another try, as the change may have cured the cause.
    if (c._owner) c._owner->failed = false;
    if (c._staticRecord) c._staticRecord->failed = false;
    buildsPending = true;
  }
}

void PhysicsWorldImpl::Register(Joint& j) {
  if (j._record) return;
  auto rec = std::make_unique<JointRecord>();
  rec->joint = &j;
  j._record = rec.get();
  j._world = &owner;
  joints.push_back(std::move(rec));
  jointsPending = true;
}

void PhysicsWorldImpl::Unregister(Joint& j) {
  j._world = nullptr;
  JointRecord* r = j._record;
  if (!r) return;
  // The world holds a bare pointer to the constraint, so it must let go before the erase frees it.
  if (r->constraint) world->removeConstraint(r->constraint.get());
  j._record = nullptr;
  std::erase_if(joints, [r](const std::unique_ptr<JointRecord>& p) { return p.get() == r; });
}

void PhysicsWorldImpl::JointChanged(Joint& j) {
  JointRecord* r = j._record;
  if (!r) return;
  if (r->constraint) world->removeConstraint(r->constraint.get());
  r->constraint.reset();
  r->a = r->b = nullptr;
  r->dirty = true;
  r->failed = false;
  jointsPending = true;
}

void PhysicsWorldImpl::BodyModeChanged(PhysicsBody& b) {
  BodyRecord* r = b._record;
  if (!r || !r->rb || !r->inWorld) return;  // the next build reads the fields
  // Bullet sorts a body as static or moving when it is added, so a mode change has to take it out
  // and put it back.
  RemoveFromWorld(*r, false);
  ApplySettings(*r);
  AddToWorld(*r);
  r->rb->activate(true);
  WakeAround(*r);  // its joints hold: the Bullet body is the same one
}

void PhysicsWorldImpl::BodySettingsChanged(PhysicsBody& b) {
  BodyRecord* r = b._record;
  if (!r || !r->rb || !r->inWorld) return;
  ApplySettings(*r);
  r->rb->activate(true);
}

btRigidBody* PhysicsWorldImpl::Live(PhysicsBody& b) {
  if (!b._record) return nullptr;
  Flush();
  // Read again after Flush, so the answer reflects what the build left behind.
  BodyRecord* r = b._record;
  return (r && r->inWorld) ? r->rb.get() : nullptr;
}

// Unlike Live, this does not flush: a body still waiting for its build reports zero velocities and
// its node's position, and returns false.
bool PhysicsWorldImpl::Motion(const PhysicsBody& b, Vec3& velocity, Vec3& spin, Vec3& centre) const {
  const BodyRecord* r = b._record;
  if (!r || !r->inWorld) {
    velocity = spin = {};
    centre = b.Node().Position();
    return false;
  }
  velocity = FromBt(r->rb->getLinearVelocity());
  spin = FromBt(r->rb->getAngularVelocity());
  centre = FromBt(r->rb->getCenterOfMassPosition());
  return true;
}

int PhysicsWorldImpl::MakeFragmentGroup(const std::vector<PhysicsBody*>& bodies) {
  FragmentGroup g;
  g.id = nextGroup++;
  // Counted in steps of 0.02 seconds, rounded to nearest: 0.06 gives 3, and a grace of 0 still
  // gives 1.
  g.stepsLeft = std::max(1, static_cast<int>(settings.fragmentGraceSeconds / 0.02f + 0.5f));
  for (PhysicsBody* b : bodies) {
    BodyRecord* r = b ? b->_record : nullptr;
    if (!r) continue;
    LeaveFragmentGroup(r);
    // Set before the body is added again, because PairFilter compares these ids when the
    // broadphase forms pairs.
    r->fragmentGroup = g.id;
    g.members.push_back(r);
    if (r->inWorld) {  // refilter against its siblings
      RemoveFromWorld(*r, false);
      AddToWorld(*r);
    }
  }
  const int id = g.id;
  // A lone fragment has no sibling to ignore, so its mark is withdrawn; the id is returned all the
  // same.
  if (g.members.size() > 1) fragmentGroups.push_back(std::move(g));
  else
    for (BodyRecord* r : g.members) r->fragmentGroup = 0;
  return id;
}

}  // namespace platform
