/*
 * Takes one physical model of a balancing object through its states, from held still through play
 * to the show after a finish. ChangePhysicState turns a state into body settings, and that state
 * then decides what a new contact does. Landing in Success rocks the whole object about a pivot
 * and ends in Report(true). Landing in Fail_Shake turns the model itself, passing through
 * Fail_Direction to FailFinish, where the next contact or a spell of rest leads to Report(false).
 * The callback from Init is called at most once. Models with the same parent count as one object.
 */
#include "objects/BalancingBasicRigidModel.h"

#include <algorithm>
#include <vector>

#include "objects/BalancingFractureRigidModel.h"
#include "platform/app/Engine.h"
#include "platform/core/Log.h"
#include "platform/math/Curve.h"
#include "platform/math/Quat.h"
#include "platform/math/Random.h"
#include "sound/GameSounds.h"
#include "platform/scene/Scene.h"
#include "stage/BalancingStage.h"
#include "stage/StageSettings.h"

using platform::Freeze;
using platform::Vec3;

POISE_COMPONENT(BalancingBasicRigidModel);

void BalancingBasicRigidModel::Describe(platform::Fields<BalancingBasicRigidModel>& f) {
  f.Private("_fractureRigidModel", &BalancingBasicRigidModel::_fractureRigidModel)
      .Private("_rigidbody", &BalancingBasicRigidModel::_rigidbody)
      .Private("_basicModelStyle", &BalancingBasicRigidModel::_basicModelStyle);
}

void BalancingBasicRigidModel::Init(DoneCallback onEnterCollisionDoneCallback) {
  // The latch in Report is not cleared here: a model that has already reported stays silent under
  // a new callback.
  _onEnterCollisionDoneCallback = std::move(onEnterCollisionDoneCallback);
}

BalancingFractureRigidModel* BalancingBasicRigidModel::FractureRigidModel() const {
  return _fractureRigidModel.Get();
}

platform::SceneNode* BalancingBasicRigidModel::OwnerNode() const {
  // The owner sits two levels up, so moving it carries the sibling models along; null when either
  // level is missing.
  platform::SceneNode* parent = Node().Parent();
  return parent ? parent->Parent() : nullptr;
}

bool BalancingBasicRigidModel::IsShaking() const {
  return IsRoutineRunning(_coShake);
}

// Holds only until the next change of state, which writes both drags anew.
void BalancingBasicRigidModel::SetDrag(float drag, float angularDrag) {
  platform::PhysicsBody* body = _rigidbody.Get();
  if (!body) return;
  body->SetDrag(drag);
  body->SetAngularDrag(angularDrag);
}

// --- Physics states -------------------------------------------------------------------

Freeze BalancingBasicRigidModel::ConstraintsByStyle() const {
  switch (_basicModelStyle) {
    // Leaves movement in x and y and turning about z, which keeps the model in the plane of play.
    case EBObjBasicModelStyle::Normal: return Freeze::PositionZ | Freeze::RotationX | Freeze::RotationY;
    case EBObjBasicModelStyle::JointRoot: return Freeze::PositionZ;
    case EBObjBasicModelStyle::JointSub: return Freeze::None;
  }
  return Freeze::None;
}

void BalancingBasicRigidModel::ChangePhysicState(EBObjPhysicState state) {
  // Setting the same state again applies nothing, so values from SetDrag survive it and the body
  // is not woken twice.
  if (state == _physicState) return;
  _physicState = state;
  ApplyBodySettings(state);
}

void BalancingBasicRigidModel::ApplyBodySettings(EBObjPhysicState state) {
  // The defaults describe a moving body with normal drag and its style's constraints; each case
  // below states only where it differs.
  bool kinematic = false;
  bool wake = false;
  float drag = kDrag;
  float angularDrag = kAngularDrag;
  Freeze constraints = ConstraintsByStyle();
  // Leaves y as the one free direction: the model drops straight down without tipping.
  const Freeze verticalOnly = Freeze::PositionX | Freeze::PositionZ | Freeze::Rotation;
  switch (state) {
    case EBObjPhysicState::None:
      kinematic = true;
      drag = angularDrag = kHoldDrag;
      constraints = Freeze::None;
      break;
    case EBObjPhysicState::BeginIngame: wake = true; break;
    case EBObjPhysicState::Ingame:
      // In play a joint root is not pushed by forces or contacts; the other styles move, slowed by
      // the hold drag.
      kinematic = _basicModelStyle == EBObjBasicModelStyle::JointRoot;
      drag = angularDrag = kHoldDrag;
      break;
    case EBObjPhysicState::Fail_Shake:
    case EBObjPhysicState::Fail_Direction:
    case EBObjPhysicState::Success: constraints = verticalOnly; break;
    // Gives back the style's own constraints after the vertical drop, and wakes the body so that
    // it acts on them.
    case EBObjPhysicState::FailFinish: wake = true; break;
    default: return;  // not a state: stored, nothing applied
  }
  platform::PhysicsBody* body = _rigidbody.Get();
  if (!body) {
    platform::Log::Errorf("[BalancingBasicRigidModel.ChangePhysicState] {}: no _rigidbody to apply the state to",
                          GetObject().Name());
    return;
  }
  body->SetIsKinematic(kinematic);
  // None is the one state in which the model touches nothing.
  body->SetDetectCollisions(state != EBObjPhysicState::None);
  body->SetDrag(drag);
  body->SetAngularDrag(angularDrag);
  body->SetConstraints(constraints);
  if (wake) body->WakeUp();
  // A finish show's model lands on what it meets first; one already resting on another
  // object (they touch during play) has landed there, and hears it at the next step.
  if (state == EBObjPhysicState::Success || state == EBObjPhysicState::Fail_Shake) body->RestartContacts();
}

// --- Contacts -------------------------------------------------------------------------

void BalancingBasicRigidModel::OnContactBegin(const platform::Contact& contact) {
  SoundImpact(contact);
  // In the other states, play and Fail_Direction among them, a contact is only heard.
  switch (_physicState) {
    case EBObjPhysicState::Fail_Shake:
    case EBObjPhysicState::Success: OnContactBegin_WIthShake(contact); break;
    case EBObjPhysicState::FailFinish: OnContactBegin_AfterFail(); break;
    default: break;
  }
}

void BalancingBasicRigidModel::OnContactBegin_AfterFail() { Report(false); }

void BalancingBasicRigidModel::SoundImpact(const platform::Contact& contact) {
  platform::PhysicsBody* body = _rigidbody.Get();
  // Written as a negated test so that a NaN mass is turned away too; the division below needs a
  // mass above zero.
  if (!body || body->IsKinematic() || !(body->Mass() > 0)) return;
  const platform::SceneNode* otherParent = contact.node ? contact.node->Parent() : nullptr;
  if (otherParent == Node().Parent()) return;  // two models of one object
  // Against another piece it is wood on wood; the board, the post and the walls are stone.
  const bool stone = !contact.object || !contact.object->GetComponent<BalancingBasicRigidModel>();
  // Identifies the other side by its body, or by its node when it has none.
  const void* other = contact.body ? static_cast<const void*>(contact.body) : static_cast<const void*>(contact.node);
  // Impulse over mass is the change of speed: an impulse of 6 on a mass of 2 gives 3, so heavy and
  // light pieces are judged alike.
  GameSounds::Impact(GetScene(), body, other, contact.impulse / body->Mass(), stone);
}

void BalancingBasicRigidModel::FixedUpdate() {
  // Resting flat where it landed, the contact under a model goes on and never begins again.
  platform::PhysicsBody* body = _rigidbody.Get();
  // Any one of these restarts the count, so the rest must be unbroken: a single step above
  // kRestSpeed, moving or turning, begins it again.
  if (_physicState != EBObjPhysicState::FailFinish || _calledOnEnterCollisionDoneCallback || !body ||
      !body->IsSimulated() || body->Velocity().Length() > kRestSpeed ||
      body->AngularVelocity().Length() > kRestSpeed) {
    _restSeconds = 0;
    return;
  }
  _restSeconds += platform::Time::FixedDeltaTime();
  if (_restSeconds >= kRestSeconds) OnContactBegin_AfterFail();
}

void BalancingBasicRigidModel::Report(bool success) {
  if (_calledOnEnterCollisionDoneCallback) return;
  // Latched before the call: the callback may change states that bring us back here.
  _calledOnEnterCollisionDoneCallback = true;
  // With no callback the latch has still closed, so one set later is not called for this landing.
  if (_onEnterCollisionDoneCallback) {
    // A copy is called, so the running callback survives even if it replaces the member through
    // Init.
    DoneCallback callback = _onEnterCollisionDoneCallback;
    callback(success);
  }
}

void BalancingBasicRigidModel::OnContactBegin_WIthShake(const platform::Contact& contact) {
  const platform::SceneNode* otherParent = contact.node ? contact.node->Parent() : nullptr;
  if (otherParent == Node().Parent()) return;  // two models of one object
  if (_basicModelStyle == EBObjBasicModelStyle::JointSub) return;
  // Only the first landing starts a shake from here; later contacts return at once.
  if (_shakeCheckFlag) return;
  Vec3 sum;
  int count = 0;
  for (const platform::ContactPoint& p : contact.points) {
    // A normal pointing up means the other body holds this one from below; side and top touches
    // give no pivot.
    if (p.normal.y <= 0) continue;  // this model does not rest on the other body here
    sum += p.point;
    ++count;
  }
  if (count == 0) return;
  // Set only once a supporting point is found, so brushing a wall on the way down does not use up
  // the one shake.
  _shakeCheckFlag = true;
  // Null when the model landed on something other than a model, such as the board; the chain that
  // ShakeMore follows ends there.
  _underModel = contact.object ? contact.object->GetComponent<BalancingBasicRigidModel>() : nullptr;
  // The mean of the supporting points: contacts at x = 1 and x = 3 put the pivot at x = 2.
  const Vec3 pivot = sum / static_cast<float>(count);
  if (_physicState == EBObjPhysicState::Success) ShowSuccessShake(pivot);
  else ShowFailShake(pivot);
}

// --- Shakes ---------------------------------------------------------------------------

void BalancingBasicRigidModel::CreatePivot(const char* prefix, Vec3 pivotPos, const char* noStageError) {
  platform::SceneNode* owner = OwnerNode();
  std::string name = prefix;
  if (owner) name += owner->Name();
  platform::SceneObject* pivot = GetScene().CreateObject(name);
  _pivotGo = pivot;
  // Without a stage the error is logged and the pivot stays unparented, but the shake goes on.
  if (BalancingStage* stage = GetComponentInParent<BalancingStage>(true)) pivot->Node().SetParent(&stage->Node(), true);
  else platform::Log::Error(noStageError);
  // Position and scale are set after the parenting, so they hold under the new parent.
  pivot->Node().SetPosition(pivotPos);
  pivot->Node().SetLocalScale(Vec3::One());
}

void BalancingBasicRigidModel::ShowSuccessShake(Vec3 pivotPos) {
  CreatePivot("PIVOT_SUCCESS", pivotPos,
              "[BalancingBasicRigidModel.ShowSuccessShake] PivotObject 의 부모가 될 BalancingStage 를 찾을 수 없습니다.");
  if (platform::SceneNode* owner = OwnerNode()) {
    // Hung under the pivot, the whole object swings about the contact point when the pivot turns.
    // The pivot must already be in place.
    owner->SetParent(&_pivotGo->Node(), true);
  } else {
    platform::Log::Errorf("[BalancingBasicRigidModel.ShowSuccessShake] {}: no owner node two levels up to rock",
                          GetObject().Name());
  }
  // Set before the routine starts, because it is the bound of the routine's loop.
  _shakeDuration = kShakeSeconds;
  _coShake = StartRoutine(Co_ShakeForSuccess());
  if (BalancingBasicRigidModel* under = _underModel.Get()) under->ShakeMore();
}

void BalancingBasicRigidModel::ShowFailShake(Vec3 pivotPos) {
  CreatePivot("PIVOT_FAIL_", pivotPos,
              "[BalancingBasicRigidModel.ShowFailShake] PivotObject 의 부모가 될 BalancingStage 를 찾을 수 없습니다.");
  _shakeDuration = kShakeSeconds;
  _coShake = StartRoutine(Co_ShakeForFail());
}

void BalancingBasicRigidModel::ShakeMore() {
  // Models that landed on each other make the chain a loop: each model is shaken once.
  std::vector<const BalancingBasicRigidModel*> visited;
  // If A rests on B and B on A, this visits A and B and stops on meeting A again.
  for (BalancingBasicRigidModel* m = this; m; m = m->_underModel.Get()) {
    if (std::find(visited.begin(), visited.end(), m) != visited.end()) break;
    visited.push_back(m);
    // A running shake reads this on every frame, so the new length takes effect at once without a
    // restart.
    m->_shakeDuration = kShakeMoreSeconds;
    if (!m->_coShake.Valid() && m->GetObject().ActiveInHierarchy()) m->_coShake = m->StartRoutine(m->Co_ShakeForSuccess());
  }
}

platform::Routine BalancingBasicRigidModel::Co_ShakeForSuccess() {
  if (!_pivotGo) co_return;
  platform::Curve curve;
  if (auto settings = StageSettings::Get()) curve = settings->GetRandomCurveForSuccess();
  float timer = 0;
  const float amplitude = platform::Random::Range(0, 2) == 0 ? kSuccessAmplitude : -kSuccessAmplitude;
  // The duration is read afresh on each pass, since ShakeMore may change it while the routine
  // waits.
  while (timer < _shakeDuration) {
    // Looked up again after every wait, because the pivot may have been destroyed meanwhile; the
    // routine then ends without a report.
    platform::SceneObject* pivot = _pivotGo.Get();
    if (!pivot) co_return;
    // The curve runs over the elapsed share of the time: 0.5 s of a 2 s shake reads it at 0.25.
    pivot->Node().SetRotation(platform::Quat::FromEuler(0, 0, curve.Evaluate(timer / _shakeDuration) * amplitude));
    co_await platform::NextFrame{};
    timer += GetEngine().GetTime().DeltaTime();
  }
  // The last frame seldom falls exactly on the curve's end, so the pivot is set upright here.
  if (platform::SceneObject* pivot = _pivotGo.Get()) pivot->Node().SetRotation(platform::Quat::Identity());
  // Cleared before the report, so the callback finds the shake over and ShakeMore can start
  // another.
  _coShake = {};
  _shakeDuration = 0;
  Report(true);
}

platform::Routine BalancingBasicRigidModel::Co_ShakeForFail() {
  // Only the pivot's presence counts here; the turn below goes to the model's own node.
  if (!_pivotGo) co_return;
  // Leaving Fail_Shake stops further contacts from being taken as landings while the model turns.
  ChangePhysicState(EBObjPhysicState::Fail_Direction);
  platform::Curve curve;
  if (auto settings = StageSettings::Get()) curve = settings->GetRandomCurveForDefeat();
  float timer = 0;
  const float magnitude = platform::Random::Range(5.0f, 10.0f);
  const float amplitude = magnitude * (platform::Random::Range(0, 2) == 0 ? 1.0f : -1.0f);
  const float startAngle = Node().EulerAngles().z;
  while (timer < _shakeDuration) {
    // The swing is added to the angle the model landed at: from 30, with amplitude 8 and a curve
    // value of 0.5, it stands at 34.
    Node().SetRotation(platform::Quat::FromEuler(0, 0, startAngle + curve.Evaluate(timer / _shakeDuration) * amplitude));
    co_await platform::NextFrame{};
    timer += GetEngine().GetTime().DeltaTime();
  }
  _coShake = {};
  _shakeDuration = 0;
  // Nothing is reported yet: this frees and wakes the body, and OnContactBegin or FixedUpdate
  // reports the failure once it lands or rests.
  ChangePhysicState(EBObjPhysicState::FailFinish);
}
