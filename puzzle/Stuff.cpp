/*
 * Drives a piece by switching its body between simulated and switched-off states and by turning
 * two nodes separately. ChangePhysicState maps each state to drag, constraints and waking.
 * InitWithIngame puts the piece at its start place switched off, so it does not fall until a later
 * ChangePhysicState call. RotationY keeps a running angle for the model, while RotationZ sets the
 * body's angle outright.
 */
#include "puzzle/Stuff.h"

#include "platform/core/Log.h"
#include "platform/math/Quat.h"

POISE_COMPONENT(Stuff);

using platform::Freeze;

namespace {

struct StateSettings {
  float drag, angularDrag;
  Freeze constraints;
  bool wake;
};

// Moving in the XY plane and turning about Z only.
constexpr Freeze kPlanar = Freeze::PositionZ | Freeze::RotationX | Freeze::RotationY;

}  // namespace

void Stuff::Awake() {
  if (!_rigidbody) platform::Log::Errorf("[Stuff.Awake] {}: _rigidbody is not wired", GetObject().Name());
  if (!_model) platform::Log::Errorf("[Stuff.Awake] {}: _model is not wired", GetObject().Name());
}

void Stuff::OnEnable() {
  // Only the first enabling switches the piece off; showing it again keeps its state.
  if (_enabledOnce) return;
  _enabledOnce = true;
  SwitchOff();
}

void Stuff::SwitchOff() {
  _physicState = EStuffPhysicState::Disable;
  if (platform::PhysicsBody* body = _rigidbody.Get()) {
    body->SetIsKinematic(true);
    body->SetDetectCollisions(false);
  }
}

float Stuff::ZAngle() const {
  platform::PhysicsBody* body = _rigidbody.Get();
  return body ? body->Node().EulerAngles().z : 0.0f;
}

platform::Vec3 Stuff::MarkerPosition(const platform::Ref<platform::SceneObject>& marker) const {
  return marker ? marker->Node().Position() : Node().Position();
}

void Stuff::ChangePhysicState(EStuffPhysicState state) {
  _physicState = state;
  platform::PhysicsBody* body = _rigidbody.Get();
  if (!body) return;
  StateSettings s{};
  switch (state) {
    case EStuffPhysicState::FullPhysic: s = {0.01f, 0.05f, kPlanar, true}; break;
    // The huge drag damps motion almost at once, so a piece stays about where it is put while
    // still colliding with others.
    case EStuffPhysicState::EditingPosition: s = {100000, 100000, kPlanar, false}; break;
    case EStuffPhysicState::CheckScore:
      // Only movement along Y is left free, so the piece can drop or rest but not slide or tip
      // over.
      s = {0.01f, 0.05f, Freeze::PositionX | Freeze::PositionZ | Freeze::Rotation, true};
      break;
    case EStuffPhysicState::Disable:
      body->SetIsKinematic(true);
      body->SetDetectCollisions(false);
      return;
    default: return;  // stored, nothing else
  }
  body->SetIsKinematic(false);
  body->SetDetectCollisions(true);
  body->SetDrag(s.drag);
  body->SetAngularDrag(s.angularDrag);
  body->SetConstraints(s.constraints);
  if (s.wake) body->WakeUp();
}

void Stuff::InitWithIngame(float posX) {
  SwitchOff();
  _angleY = 0;
  platform::PhysicsBody* body = _rigidbody.Get();
  if (body) body->Node().SetRotation(platform::Quat::Identity());
  // The model is below the body node, so it is set after the body has been turned.
  if (_model) _model->Node().SetRotation(platform::Quat::Identity());
  if (body) body->Node().SetPosition({posX, kStartHeight, 0});
}

void Stuff::RotationY(float angle) {
  platform::PhysicsBody* body = _rigidbody.Get();
  // Without a body this returns before _angleY changes, so the stored angle and the model stay in
  // step.
  if (!body) return;
  platform::SceneNode& bodyNode = body->Node();
  float z = bodyNode.EulerAngles().z;
  // The Z tilt is taken off while the model turns and put back at the end, so the model turns
  // under an upright body and is then tilted with it.
  bodyNode.SetRotation(platform::Quat::Identity());
  // The model is set from the total, not turned by the step: 30 and then 20 leave it at 50.
  _angleY += angle;
  if (_model) _model->Node().SetRotation(platform::Quat::AngleAxis(_angleY, platform::Vec3::Up()));
  bodyNode.SetRotation(platform::Quat::AngleAxis(z, platform::Vec3::Forward()));
}

void Stuff::RotationZ(float angle) {
  if (platform::PhysicsBody* body = _rigidbody.Get())
    body->Node().SetRotation(platform::Quat::AngleAxis(angle, platform::Vec3::Forward()));
}
