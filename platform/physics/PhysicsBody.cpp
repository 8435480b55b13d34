/*
 * Holds a body's settings and passes them, with forces and velocities, to its Bullet body.
 * Enabling registers the component with the physics world; disabling or destroying unregisters it.
 * Settings live in the component and survive without a world, but velocities live only in the
 * Bullet body. Motion calls fetch that body through Live and do nothing when it yields null, so a
 * velocity set too early is lost.
 */
#include "platform/physics/PhysicsBody.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/WorldImpl.h"

namespace platform {

POISE_COMPONENT(PhysicsBody);

namespace {
// False for NaN and for both infinities.
bool NonNegative(float v) { return std::isfinite(v) && v >= 0; }
}  // namespace

// The sleep thresholds are not among the fields; they start at -1 and change only through
// SetSleepThresholds.
void PhysicsBody::Describe(Fields<PhysicsBody>& f) {
  f.Field("Mass", &PhysicsBody::_mass)
      .Field("IsKinematic", &PhysicsBody::_isKinematic)
      .Field("DetectCollisions", &PhysicsBody::_detectCollisions)
      .Field("UseGravity", &PhysicsBody::_useGravity)
      .Field("Drag", &PhysicsBody::_drag)
      .Field("AngularDrag", &PhysicsBody::_angularDrag)
      .Field("FreezePositionX", &PhysicsBody::_freezePositionX)
      .Field("FreezePositionY", &PhysicsBody::_freezePositionY)
      .Field("FreezePositionZ", &PhysicsBody::_freezePositionZ)
      .Field("FreezeRotationX", &PhysicsBody::_freezeRotationX)
      .Field("FreezeRotationY", &PhysicsBody::_freezeRotationY)
      .Field("FreezeRotationZ", &PhysicsBody::_freezeRotationZ);
}

// The world must not keep a record that points at a dead component.
PhysicsBody::~PhysicsBody() {
  if (_world) _world->_impl->Unregister(*this);
}

void PhysicsBody::Awake() {
  // Authored values: a bad one is reported once and replaced by its default.
  const std::string& name = GetObject().Name();
  // Fields are filled without passing through the setters, so the same limits are checked again
  // here. The negated comparison catches NaN as well.
  if (!(_mass > 0) || !std::isfinite(_mass)) {
    Log::Errorf("[PhysicsBody.Awake] {}: Mass {} must be positive and finite; using 1", name, _mass);
    _mass = 1;
  }
  if (!NonNegative(_drag)) {
    Log::Errorf("[PhysicsBody.Awake] {}: Drag {} must be zero or more; using 0", name, _drag);
    _drag = 0;
  }
  if (!NonNegative(_angularDrag)) {
    Log::Errorf("[PhysicsBody.Awake] {}: AngularDrag {} must be zero or more; using 0.05", name, _angularDrag);
    _angularDrag = 0.05f;
  }
}

void PhysicsBody::OnEnable() { GetScene().System<PhysicsWorld>()._impl->Register(*this); }

void PhysicsBody::OnDisable() {
  if (_world) _world->_impl->Unregister(*this);
}

void PhysicsBody::OnDestroy() {
  if (_world) _world->_impl->Unregister(*this);
}

void PhysicsBody::Changed() {
  if (_world) _world->_impl->BodySettingsChanged(*this);
}

void PhysicsBody::SetMass(float mass) {
  if (!(mass > 0) || !std::isfinite(mass)) {
    Log::Errorf("[PhysicsBody.SetMass] {}: mass {} must be positive and finite; kept {}", GetObject().Name(), mass,
                _mass);
    return;
  }
  // Leaving early keeps a sleeping body asleep when nothing changes.
  if (mass == _mass) return;
  _mass = mass;
  Changed();
}

// Reports through BodyModeChanged and not Changed, as does SetDetectCollisions; the world handles
// these two switches apart from plain settings.
void PhysicsBody::SetIsKinematic(bool kinematic) {
  if (kinematic == _isKinematic) return;
  _isKinematic = kinematic;
  if (_world) _world->_impl->BodyModeChanged(*this);
}

void PhysicsBody::SetDetectCollisions(bool detect) {
  if (detect == _detectCollisions) return;
  _detectCollisions = detect;
  if (_world) _world->_impl->BodyModeChanged(*this);
}

void PhysicsBody::SetUseGravity(bool use) {
  if (use == _useGravity) return;
  _useGravity = use;
  Changed();
}

void PhysicsBody::SetDrag(float drag) {
  if (!NonNegative(drag)) {
    Log::Errorf("[PhysicsBody.SetDrag] {}: drag {} must be zero or more; kept {}", GetObject().Name(), drag, _drag);
    return;
  }
  if (drag == _drag) return;
  _drag = drag;
  // Unlike the mass, drag is not pushed to the Bullet body from here. The body is only woken, and
  // only when its record is in the world.
  if (_record && _record->inWorld) _record->rb->activate(true);
}

void PhysicsBody::SetAngularDrag(float drag) {
  if (!NonNegative(drag)) {
    Log::Errorf("[PhysicsBody.SetAngularDrag] {}: angular drag {} must be zero or more; kept {}", GetObject().Name(),
                drag, _angularDrag);
    return;
  }
  if (drag == _angularDrag) return;
  _angularDrag = drag;
  if (_record && _record->inWorld) _record->rb->activate(true);
}

// Packs the six separate flags into one value; SetConstraints does the reverse. Freezing position
// X and rotation Z gives 1 | 32 = 33.
Freeze PhysicsBody::Constraints() const {
  Freeze f = Freeze::None;
  if (_freezePositionX) f = f | Freeze::PositionX;
  if (_freezePositionY) f = f | Freeze::PositionY;
  if (_freezePositionZ) f = f | Freeze::PositionZ;
  if (_freezeRotationX) f = f | Freeze::RotationX;
  if (_freezeRotationY) f = f | Freeze::RotationY;
  if (_freezeRotationZ) f = f | Freeze::RotationZ;
  return f;
}

void PhysicsBody::SetConstraints(Freeze f) {
  // Compares all six flags at once, so the world hears of a change once and not once per axis.
  if (f == Constraints()) return;
  _freezePositionX = Any(f & Freeze::PositionX);
  _freezePositionY = Any(f & Freeze::PositionY);
  _freezePositionZ = Any(f & Freeze::PositionZ);
  _freezeRotationX = Any(f & Freeze::RotationX);
  _freezeRotationY = Any(f & Freeze::RotationY);
  _freezeRotationZ = Any(f & Freeze::RotationZ);
  Changed();
}

Vec3 PhysicsBody::Velocity() const {
  if (!_world) return {};
  // The cast is there because Live takes a mutable reference.
  btRigidBody* rb = _world->_impl->Live(const_cast<PhysicsBody&>(*this));
  return rb ? FromBt(rb->getLinearVelocity()) : Vec3{};
}

void PhysicsBody::SetVelocity(Vec3 v) {
  if (!IsFinite(v)) {
    Log::Errorf("[PhysicsBody.SetVelocity] {}: the velocity is not finite; unchanged", GetObject().Name());
    return;
  }
  btRigidBody* rb = _world ? _world->_impl->Live(*this) : nullptr;
  // A kinematic body ignores velocities without an error, as it is moved through its node.
  if (!rb || _isKinematic) return;
  // The factor removes motion along locked axes: with a factor of (0, 1, 1), a velocity of (3, 4,
  // 5) becomes (0, 4, 5).
  rb->setLinearVelocity(ToBt(v) * rb->getLinearFactor());
  // Bullet does not wake a sleeping body for a new velocity, so without this it would stay where
  // it is.
  rb->activate(true);
}

Vec3 PhysicsBody::AngularVelocity() const {
  if (!_world) return {};
  btRigidBody* rb = _world->_impl->Live(const_cast<PhysicsBody&>(*this));
  return rb ? FromBt(rb->getAngularVelocity()) : Vec3{};
}

void PhysicsBody::SetAngularVelocity(Vec3 w) {
  if (!IsFinite(w)) {
    Log::Errorf("[PhysicsBody.SetAngularVelocity] {}: the angular velocity is not finite; unchanged",
                GetObject().Name());
    return;
  }
  btRigidBody* rb = _world ? _world->_impl->Live(*this) : nullptr;
  if (!rb || _isKinematic) return;
  rb->setAngularVelocity(ToBt(w) * rb->getAngularFactor());
  rb->activate(true);
}

void PhysicsBody::AddForce(Vec3 force, ForceMode mode) {
  if (!IsFinite(force)) {
    Log::Errorf("[PhysicsBody.AddForce] {}: the force is not finite; ignored", GetObject().Name());
    return;
  }
  btRigidBody* rb = _world ? _world->_impl->Live(*this) : nullptr;
  if (!rb || _isKinematic) return;
  btVector3 f = ToBt(force);
  // Forces add up and act over the next step, while impulses change the velocity at once. Bullet
  // divides both by the mass, so the two mass-free modes multiply by it first: for a mass of 4, an
  // acceleration of 3 is passed as a force of 12.
  switch (mode) {
    case ForceMode::Force: rb->applyCentralForce(f); break;
    case ForceMode::Acceleration: rb->applyCentralForce(f * _mass); break;
    case ForceMode::Impulse: rb->applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: rb->applyCentralImpulse(f * _mass); break;
  }
  rb->activate(true);
}

void PhysicsBody::AddTorque(Vec3 torque, ForceMode mode) {
  if (!IsFinite(torque)) {
    Log::Errorf("[PhysicsBody.AddTorque] {}: the torque is not finite; ignored", GetObject().Name());
    return;
  }
  btRigidBody* rb = _world ? _world->_impl->Live(*this) : nullptr;
  if (!rb || _isKinematic) return;
  btVector3 t = ToBt(torque);
  // Acceleration is turned into a velocity change here, so it needs the step length: 10 rad/s²
  // over a step of 0.02 s adds 0.2 rad/s. It takes effect at once, whereas Force waits for the
  // step.
  const float dt = _world->_impl->lastDt;
  switch (mode) {
    case ForceMode::Force: rb->applyTorque(t); break;
    case ForceMode::Impulse: rb->applyTorqueImpulse(t); break;
    // Mass-free modes change the angular velocity directly.
    case ForceMode::Acceleration: rb->setAngularVelocity(rb->getAngularVelocity() + t * dt * rb->getAngularFactor()); break;
    // Resistance to turning depends on the axis, so there is no single mass to multiply by as in
    // AddForce. Writing the velocity directly skips the inertia, but the angular factor must then
    // be applied by hand to respect locked axes.
    case ForceMode::VelocityChange: rb->setAngularVelocity(rb->getAngularVelocity() + t * rb->getAngularFactor()); break;
  }
  rb->activate(true);
}

void PhysicsBody::WakeUp() {
  btRigidBody* rb = _world ? _world->_impl->Live(*this) : nullptr;
  if (rb) rb->activate(true);
}

void PhysicsBody::RestartContacts() {
  // Only raises a flag on the record. A body without a record drops the request; it is not kept
  // for later.
  if (_record) _record->restartContacts = true;
}

void PhysicsBody::Sleep() {
  btRigidBody* rb = _world ? _world->_impl->Live(*this) : nullptr;
  if (!rb || _isKinematic) return;
  // Speeds are cleared first, or the body would carry on with its old motion when something wakes
  // it.
  rb->setLinearVelocity(btVector3(0, 0, 0));
  rb->setAngularVelocity(btVector3(0, 0, 0));
  rb->setActivationState(ISLAND_SLEEPING);
}

bool PhysicsBody::IsSleeping() const {
  btRigidBody* rb = _world ? _world->_impl->Live(const_cast<PhysicsBody&>(*this)) : nullptr;
  // A body that is not live counts as awake, so false does not prove that it is moving or even
  // simulated.
  return rb && rb->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsBody::SetSleepThresholds(float linear, float angular) {
  // Both values are checked before either is stored, so one bad value leaves the pair untouched.
  // Negative values are refused, so the world's defaults cannot be restored through this call.
  if (!NonNegative(linear) || !NonNegative(angular)) {
    Log::Errorf("[PhysicsBody.SetSleepThresholds] {}: thresholds must be zero or more; unchanged", GetObject().Name());
    return;
  }
  _linearSleep = linear;
  _angularSleep = angular;
  Changed();
}

bool PhysicsBody::IsSimulated() const {
  return _world && _world->_impl->Live(const_cast<PhysicsBody&>(*this)) != nullptr;
}

Vec3 PhysicsBody::WorldCenterOfMass() const {
  btRigidBody* rb = _world ? _world->_impl->Live(const_cast<PhysicsBody&>(*this)) : nullptr;
  // The fallback is the node's origin, which may differ from the centre of mass when the colliders
  // sit off-centre.
  return rb ? FromBt(rb->getCenterOfMassPosition()) : Node().Position();
}

}  // namespace platform
