/*
 * Replaces one body by the fragments of its solid. Initialize gathers the collider points, or
 * failing those the mesh points, into a hull in the node's unscaled frame and splits it with the
 * world's shared scratch. It then reads the original's motion and mass, switches the original off,
 * and builds one child object per fragment. Velocities are set last, once the pieces have been
 * woken and grouped. Every refusal comes before the first change to the scene.
 */
#include "platform/physics/FractureRigid.h"

#include <cmath>
#include <span>

#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/physics/BodyLook.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Fracture.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/WorldImpl.h"
#include "platform/scene/Scene.h"

namespace platform {

POISE_COMPONENT(FractureRigid);

namespace {

// Starts at the object itself and climbs, so a body on a child claims that child's colliders
// before one further up.
PhysicsBody* NearestBody(const SceneObject& o) {
  for (const SceneNode* n = &o.Node(); n; n = n->Parent())
    if (PhysicsBody* b = n->Object().GetComponent<PhysicsBody>()) return b;
  return nullptr;
}

// The shown, enabled colliders that make up `body`.
void CollidersOf(PhysicsBody& body, SceneObject& o, std::vector<Collider*>& out) {
  // Returning here skips the whole subtree below a hidden object.
  if (!o.ActiveInHierarchy()) return;
  if (&o != &body.GetObject() && o.GetComponent<PhysicsBody>()) return;  // a body of its own
  std::vector<Collider*> here;
  o.GetComponents<Collider>(here);
  for (Collider* c : here)
    if (c->Enabled() && NearestBody(c->GetObject()) == &body) out.push_back(c);
  for (SceneNode* child : o.Node().Children()) CollidersOf(body, child->Object(), out);
}

}  // namespace

void FractureRigid::Describe(Fields<FractureRigid>& f) {
  f.Field("FragmentCount", &FractureRigid::_fragmentCount)
      .Field("Seed", &FractureRigid::_seed)
      .Field("ScatterSpeed", &FractureRigid::_scatterSpeed);
}

std::optional<ConvexHull> FractureRigid::SolidHull() const {
  std::vector<Collider*> colliders;
  size_t points = 0;
  return SolidHull(colliders, points);
}

// `colliders` and `count` are handed back for Initialize, which switches those colliders off and
// names the count in its error.
std::optional<ConvexHull> FractureRigid::SolidHull(std::vector<Collider*>& colliders, size_t& count) const {
  SceneObject& self = GetObject();
  PhysicsBody* body = self.GetComponent<PhysicsBody>();
  if (!body) return std::nullopt;
  const SceneNode& node = Node();
  const Vec3 origin = node.Position();
  const Quat toLocal = node.Rotation().Inverse();
  CollidersOf(*body, self, colliders);
  std::vector<Vec3> points, local;
  for (Collider* c : colliders) {
    SceneNode& cn = c->Node();
    local.clear();
    c->SurfacePoints(cn.LossyScale(), local);
    Vec3 centre = cn.TransformPoint(c->Center());
    // Undoes the node's position and rotation but not its scale, so the hull has its world size.
    // With the node at x = 5, unrotated, and a collider centred at x = 6, a surface point at 0.5
    // lands at 1.5.
    for (const Vec3& p : local) points.push_back(toLocal * (centre + cn.Rotation() * p - origin));
  }
  // The mesh counts only when no collider was found. Its points get the scale here, which
  // SurfacePoints was given for the colliders.
  const std::vector<Vec3>* meshPoints = colliders.empty() ? BodyLook::MeshPoints(self) : nullptr;
  if (meshPoints) {
    Vec3 scale = node.LossyScale();
    for (const Vec3& p : *meshPoints) points.push_back(Vec3::Scale(p, scale));
  }
  count = points.size();
  return ConvexHull::Compute(points);
}

// Since `_broken` is set at the very end, a refused call can be repeated once its cause is gone.
void FractureRigid::Initialize() {
  if (_broken) return;
  SceneObject& self = GetObject();
  const std::string& name = self.Name();
  if (!self.ActiveInHierarchy() || self.IsDestroyRequested()) {
    Log::Errorf("[FractureRigid.Initialize] {}: the object is hidden or destroyed; nothing broken", name);
    return;
  }
  if (_fragmentCount < 2 || _fragmentCount > kMaxFragments) {
    Log::Errorf("[FractureRigid.Initialize] {}: FragmentCount {} must be between 2 and {}; nothing broken", name,
                _fragmentCount, kMaxFragments);
    return;
  }
  PhysicsBody* body = self.GetComponent<PhysicsBody>();
  if (!body) {
    Log::Errorf("[FractureRigid.Initialize] {}: there is no PhysicsBody on the object to break", name);
    return;
  }

  std::vector<Collider*> colliders;
  size_t pointCount = 0;
  std::optional<ConvexHull> hull = SolidHull(colliders, pointCount);
  if (!hull) {
    Log::Errorf("[FractureRigid.Initialize] {}: the body's shape ({} points) must be finite and span a volume; "
                "nothing broken",
                name, pointCount);
    return;
  }
  SceneNode& node = Node();
  const Vec3 origin = node.Position();
  const Quat rotation = node.Rotation();
  std::string problem;
  // The world's scratch keeps voro++'s container and the fragments' buffers from one
  // break to the next (a stage breaks many solids of the same few shapes in one frame).
  Scene& scene = GetScene();
  PhysicsWorld& world = scene.System<PhysicsWorld>();
  FractureScratch& scratch = world._impl->fractureScratch;
  // A negative seed wraps round, so -1 becomes 4294967295 and still gives a repeatable break.
  const size_t made = FractureHull(*hull, _fragmentCount, static_cast<uint32_t>(_seed), problem, scratch);
  // A view into the world's scratch: another FractureHull with that scratch would overwrite it, so
  // no other solid may be broken until the loop below is done.
  const std::span<const Fragment> fragments(scratch.fragments.data(), made);
  if (fragments.size() < 2) {
    Log::Errorf("[FractureRigid.Initialize] {}: {}; nothing broken", name, problem.empty() ? "too few cells" : problem);
    return;
  }

  // Read the original's motion and look, then switch it off. A body shown in this very
  // step and not simulated yet stands still; it is not built only to be thrown away.
  Vec3 velocity, spin, pivot;
  // Has to come before the body is disabled below, while its motion can still be read.
  world._impl->Motion(*body, velocity, spin, pivot);
  const float mass = body->Mass();
  Material material;
  // The fragments share the first collider's friction and bounciness; without colliders the
  // Material defaults stand.
  if (!colliders.empty()) material = {colliders[0]->Friction(), colliders[0]->Bounciness()};
  // Shares are taken of the fragments' own sum, not of the hull's volume, so the mass of dropped
  // slivers is spread over the rest. A mass of 10 over volumes 1 and 3 gives 2.5 and 7.5.
  float totalVolume = 0;
  for (const Fragment& f : fragments) totalVolume += f.volume;
  body->SetEnabled(false);
  for (Collider* c : colliders) c->SetEnabled(false);
  BodyLook::Hide(self);

  const Vec3 s = node.LossyScale();
  // The fragments' points already contain the node's scale, and as children they would receive it
  // again. A scale of (2, 1, 1) is undone by (0.5, 1, 1); a zero axis keeps 1 to avoid dividing by
  // zero.
  const Vec3 undo{s.x != 0 ? 1 / s.x : 1, s.y != 0 ? 1 / s.y : 1, s.z != 0 ? 1 / s.z : 1};
  std::vector<PhysicsBody*> pieces;
  for (size_t i = 0; i < fragments.size(); ++i) {
    const Fragment& f = fragments[i];
    SceneObject* o = scene.CreateObject(fmt::format("{}_Fragment{:02}", name, i), &node, false);
    o->SetLayer(self.Layer());
    o->Node().SetLocalScale(undo);
    o->Node().SetPositionAndRotation(origin + rotation * f.centroid, rotation);
    auto* pb = o->AddComponent<PhysicsBody>();
    pb->SetMass(mass * f.volume / totalVolume);
    pb->SetDrag(body->Drag());
    pb->SetAngularDrag(body->AngularDrag());
    pb->SetUseGravity(body->UseGravity());
    auto* hc = o->AddComponent<ConvexHullCollider>();
    // A cell is convex already: its faces make the shape, with no hull taken again.
    if (std::optional<ConvexHull> cell = ConvexHull::FromConvex(f.vertices, f.faces)) hc->SetHull(std::move(*cell));
    else hc->SetPoints(f.vertices);
    hc->SetFriction(material.friction);
    hc->SetBounciness(material.bounciness);
    BodyLook::DressFragment(self, *o, f.MakeMesh());
    // Woken after its components have their settings, so it starts with the right mass, shape and
    // material.
    scene.WakeObject(*o);
    pieces.push_back(pb);
    _fragments.emplace_back(o);
  }
  world._impl->MakeFragmentGroup(pieces);
  // A NaN would otherwise spread into every fragment's velocity.
  const float scatter = std::isfinite(_scatterSpeed) && _scatterSpeed > 0 ? _scatterSpeed : 0;
  for (PhysicsBody* pb : pieces) {
    // Each piece gets the velocity its centre had as part of the turning original: with spin (0,
    // 0, 2) and an arm of (1, 0, 0) the cross product adds (0, 2, 0). Scatter points away from the
    // node's origin, not from the pivot.
    Vec3 arm = pb->Node().Position() - pivot;
    Vec3 away = (pb->Node().Position() - origin).Normalized() * scatter;
    pb->SetVelocity(velocity + Vec3::Cross(spin, arm) + away);
    pb->SetAngularVelocity(spin);
  }
  _broken = true;
}

}  // namespace platform
