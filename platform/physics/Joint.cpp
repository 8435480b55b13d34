/*
 * Passes the life and settings of joints on to the physics world. Enabling registers a joint,
 * while disabling or destroying it unregisters it. Setters check a value, store it and report it
 * through Changed, which does nothing while the joint is in no world.
 */
#include "platform/physics/Joint.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/WorldImpl.h"

namespace platform {

POISE_COMPONENT(FixedJoint);
POISE_COMPONENT(HingeJoint);

void FixedJoint::Describe(Fields<FixedJoint>& f) { DescribeBase(f); }

void HingeJoint::Describe(Fields<HingeJoint>& f) {
  DescribeBase(f);
  f.Field("Axis", &HingeJoint::_axis)
      .Field("UseLimits", &HingeJoint::_useLimits)
      .Field("MinAngle", &HingeJoint::_minAngle)
      .Field("MaxAngle", &HingeJoint::_maxAngle);
}

Joint::~Joint() {
  if (_world) _world->_impl->Unregister(*this);
}

// A body set through the fields bypasses SetConnectedBody, so the flag is worked out here. It
// tells a joint that was meant for the world from one whose connected body has since gone.
void Joint::Awake() { _wantsConnected = static_cast<bool>(_connectedBody); }

void Joint::OnEnable() {
  if (!Doomed(GetObject())) GetScene().System<PhysicsWorld>()._impl->Register(*this);
}

void Joint::OnDisable() {
  if (_world) _world->_impl->Unregister(*this);
}

void Joint::OnDestroy() {
  if (_world) _world->_impl->Unregister(*this);
}

void Joint::Changed() {
  if (_world) _world->_impl->JointChanged(*this);
}

void Joint::SetConnectedBody(PhysicsBody* body) {
  _connectedBody = body;
  _wantsConnected = body != nullptr;
  Changed();
}

void Joint::SetAnchor(Vec3 anchor) {
  if (!IsFinite(anchor)) {
    Log::Errorf("[Joint.SetAnchor] {}: the anchor is not finite; unchanged", GetObject().Name());
    return;
  }
  _anchor = anchor;
  Changed();
}

void Joint::SetEnableCollision(bool enable) {
  if (enable == _enableCollision) return;
  _enableCollision = enable;
  Changed();
}

void HingeJoint::SetAxis(Vec3 axis) {
  // The axis is stored as given, so (0, 0, 5) keeps its length and readers must not expect a unit
  // vector.
  if (!IsFinite(axis) || axis.Normalized().SqrLength() == 0) {
    Log::Errorf("[HingeJoint.SetAxis] {}: the axis must be a non-zero finite direction; unchanged", GetObject().Name());
    return;
  }
  _axis = axis;
  Changed();
}

void HingeJoint::SetLimits(bool use, float minDegrees, float maxDegrees) {
  // Checked even when `use` is false, so the stored limits stay in order. Equal limits are
  // allowed.
  if (!std::isfinite(minDegrees) || !std::isfinite(maxDegrees) || minDegrees > maxDegrees) {
    Log::Errorf("[HingeJoint.SetLimits] {}: limits {}..{} must be finite with min <= max; unchanged",
                GetObject().Name(), minDegrees, maxDegrees);
    return;
  }
  _useLimits = use;
  _minAngle = minDegrees;
  _maxAngle = maxDegrees;
  Changed();
}

}  // namespace platform
