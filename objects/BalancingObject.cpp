/*
 * Keeps the models of one balancing object in the same state and pose from its drop to the end of
 * its show. BeginIngame shows the basic models and starts a coroutine that waits for the fall,
 * ramps drag up and then enters Ingame, where joint subs are carried along with the main model.
 * Later state changes go through ChangePhysicState, which passes them to each basic model, except
 * that FailFinish swaps models for their fracture models. The main model's done callback,
 * registered in BeginIngame, leads to OnMainModelDone, which tells the listeners that the show is
 * over.
 */
#include "objects/BalancingObject.h"

#include "objects/BalancingBasicRigidModel.h"
#include "objects/BalancingFractureRigidModel.h"
#include "platform/app/Engine.h"
#include "platform/core/Log.h"
#include "platform/math/Quat.h"
#include "platform/math/Random.h"
#include "sound/GameSounds.h"

using platform::Vec3;

POISE_COMPONENT(BalancingObject);

void BalancingObject::Describe(platform::Fields<BalancingObject>& f) {
  f.Private("_id", &BalancingObject::_id)
      .Private("_isMultiJoints", &BalancingObject::_isMultiJoints)
      .Private("_mainBasicModel", &BalancingObject::_mainBasicModel)
      .Private("_basicRigidModels", &BalancingObject::_basicRigidModels)
      .Private("_fractureRigidModels", &BalancingObject::_fractureRigidModels)
      .Private("_hudCenter", &BalancingObject::_hudCenter)
      .Private("_hudRotationY", &BalancingObject::_hudRotationY);
}

void BalancingObject::Awake() {
  // Without a main model the object has no position to report and never settles visibly;
  // said once here rather than at every read.
  if (!_mainBasicModel)
    platform::Log::Errorf("[BalancingObject.Awake] {}: _mainBasicModel is not set", GetObject().Name());
  const platform::SceneObject* main = _mainBasicModel.Get();
  if (!main) return;
  const platform::Quat inverse = main->Node().Rotation().Inverse();
  for (const auto& ref : _basicRigidModels) {
    BalancingBasicRigidModel* model = ref.Get();
    if (!model || model->BasicModelStyle() != EBObjBasicModelStyle::JointSub) continue;
    // The pose is stored in the main model's own frame, so it holds for any later place and turn.
    // With the main at (2, 3, 0) turned 90 degrees about Z and a sub at (2, 5, 0), the offset (0,
    // 2, 0) is stored as (2, 0, 0); HoldJointSubs puts it back with the inverse steps.
    _subPoses.push_back({ref, inverse * (model->Node().Position() - main->Node().Position()),
                         inverse * model->Node().Rotation()});
  }
}

// Held for arranging, a jointed object is one piece: its joint subs keep the places they
// were authored at relative to the main model, wherever the player moves and turns it. The
// hinge cannot pull a held sub along, since the hold's drag stops whatever the joint would
// give it; so the sub is carried, at every step and again before the frame is drawn.
void BalancingObject::HoldJointSubs() {
  // In the other states the subs are left to physics, so they can fall and swing on their joints.
  if (_physicState != EBObjPhysicState::Ingame || _subPoses.empty()) return;
  const platform::SceneObject* main = _mainBasicModel.Get();
  if (!main) return;
  const Vec3 at = main->Node().Position();
  const platform::Quat turn = main->Node().Rotation();
  for (const SubPose& pose : _subPoses) {
    BalancingBasicRigidModel* model = pose.model.Get();
    if (!model) continue;
    model->Node().SetPosition(at + turn * pose.position);
    model->Node().SetRotation(turn * pose.rotation);
  }
}

void BalancingObject::FixedUpdate() { HoldJointSubs(); }
void BalancingObject::Update() { HoldJointSubs(); }

// --- Main model -----------------------------------------------------------------------

Vec3 BalancingObject::MainModelPosition() const {
  const platform::SceneObject* main = _mainBasicModel.Get();
  return main ? main->Node().Position() : Vec3{};
}

void BalancingObject::SetMainModelPosition(Vec3 position) {
  if (platform::SceneObject* main = _mainBasicModel.Get()) main->Node().SetPosition(position);
}

float BalancingObject::MainModelRotationZ() const {
  const platform::SceneObject* main = _mainBasicModel.Get();
  return main ? main->Node().EulerAngles().z : 0.0f;
}

void BalancingObject::SetMainModelRotationZ(float degrees) {
  if (platform::SceneObject* main = _mainBasicModel.Get())
    main->Node().SetRotation(platform::Quat::FromEuler(0, 0, degrees));
}

// Moves the root so that the main model lands on the target, which relies on the main model
// standing below the root. With the root at the origin and an unturned main at (1, 0, 0), a call
// for (5, 5, 0) and 90 degrees turns the offset (-1, 0, 0) into (0, -1, 0) and puts the root at
// (5, 4, 0).
void BalancingObject::PlaceMainModel(Vec3 position, float degrees) {
  platform::SceneObject* main = _mainBasicModel.Get();
  if (!main) return;
  platform::SceneNode& root = GetObject().Node();
  platform::Quat turn = platform::Quat::FromEuler(0, 0, degrees) * main->Node().Rotation().Inverse();
  Vec3 offset = root.Position() - main->Node().Position();
  root.SetPositionAndRotation(position + turn * offset, turn * root.Rotation());
  // Exactly on the point, whatever the rounding of the move.
  main->Node().SetPosition(position);
}

// --- Physics state --------------------------------------------------------------------

void BalancingObject::ChangePhysicState(EBObjPhysicState state) {
  // Asking for the current state again does nothing, so a repeated FailFinish does not break the
  // object or sound the break twice.
  if (state == _physicState) return;
  _physicState = state;
  if (state == EBObjPhysicState::FailFinish) {
    BreakApart();
    return;
  }
  for (const auto& ref : _basicRigidModels)
    if (BalancingBasicRigidModel* model = ref.Get()) model->ChangePhysicState(state);
}

void BalancingObject::BreakApart() {
  platform::SceneObject* main = _mainBasicModel.Get();
  int fragments = 0;
  for (const auto& ref : _basicRigidModels) {
    BalancingBasicRigidModel* model = ref.Get();
    if (!model) continue;
    BalancingFractureRigidModel* fracture = model->FractureRigidModel();
    if (!fracture) {
      // A piece without a fracture model stays visible and takes the state itself; the others are
      // hidden below without being told of FailFinish.
      model->ChangePhysicState(EBObjPhysicState::FailFinish);
      continue;
    }
    // A fracture model that has broken once keeps its fragments where they lie.
    if (!fracture->IsStarted()) {
      fracture->GetObject().SetActive(true);
      // Every fracture model is placed at the main model's pose, not at that of the piece it
      // replaces; the piece's own pose serves only when there is no main model.
      fracture->ResetTransform(main ? main->Node() : model->Node());
      fracture->InitFractureRigid();
      // Counted after the start, since the fragments come from the breaking; the total sets up one
      // sound for the whole object.
      for (const auto& rigid : fracture->RigidList())
        if (const platform::FractureRigid* r = rigid.Get()) fragments += static_cast<int>(r->Fragments().size());
    }
    model->GetObject().SetActive(false);
  }
  GameSounds::Break(GetScene(), fragments);
}

// Goes by the object's own list, whereas BreakApart reaches fracture models through the basic
// models, so a fracture model must be in both places to be hidden here and used there.
void BalancingObject::SetVisibleFractureRigidModels(bool visible) {
  for (const auto& ref : _fractureRigidModels)
    if (BalancingFractureRigidModel* model = ref.Get()) model->GetObject().SetActive(visible);
}

void BalancingObject::SetVisibleBasicRigidModels(bool visible) {
  for (const auto& ref : _basicRigidModels)
    if (BalancingBasicRigidModel* model = ref.Get()) model->GetObject().SetActive(visible);
}

void BalancingObject::SetModelsDrag(float drag) {
  for (const auto& ref : _basicRigidModels)
    if (BalancingBasicRigidModel* model = ref.Get()) model->SetDrag(drag, drag);
}

// --- Settle phase ---------------------------------------------------------------------

bool BalancingObject::IsSettling() const {
  // True during the fall to the release height as well as during the drag ramp, as one routine
  // runs both.
  return IsRoutineRunning(_coChangePhysicStateToIngame);
}

void BalancingObject::BeginIngame(DoneCallback doneCallback) {
  SetVisibleFractureRigidModels(false);
  SetVisibleBasicRigidModels(true);
  ChangePhysicState(EBObjPhysicState::BeginIngame);
  // One settle phase at a time: a second call must not leave a first one to report too.
  StopRoutine(_coChangePhysicStateToIngame);
  _coChangePhysicStateToIngame = StartRoutine(Co_ChangePhysicStateToIngame(std::move(doneCallback)));
  platform::SceneObject* main = _mainBasicModel.Get();
  if (BalancingBasicRigidModel* model = main ? main->GetComponent<BalancingBasicRigidModel>() : nullptr) {
    // The model keeps this callback, so it holds a reference that is checked at the call instead
    // of a bare this.
    platform::Ref<BalancingObject> self = this;
    model->Init([self](bool success) {
      if (BalancingObject* o = self.Get()) o->OnMainModelDone(success);
    });
  }
}

void BalancingObject::OnMainModelDone(bool success) {
  if (!success) ChangePhysicState(EBObjPhysicState::FailFinish);
  // Set after the break and before the listeners run, so that they find the object in its final
  // state and FinishReported already true.
  _finishReported = true;
  _onFinishDirectionCallback.Invoke();
}

platform::Routine BalancingObject::Co_ChangePhysicStateToIngame(DoneCallback doneCallback) {
  const float releaseHeight = platform::Random::Range(1.0f, 2.0f) + 4;
  while (_mainBasicModel && releaseHeight < _mainBasicModel->Node().Position().y) co_await platform::NextFrame{};
  float timer = 0;
  SetModelsDrag(0);
  co_await platform::NextFrame{};
  for (;;) {
    timer += GetEngine().GetTime().DeltaTime();
    if (timer >= kSettleSeconds) break;
    // Linear in time: 0.25 s into the ramp the drag is 12.5. The full kSettleDrag is never set
    // here, because the loop ends at one second and Ingame takes over.
    SetModelsDrag(timer / kSettleSeconds * kSettleDrag);
    co_await platform::NextFrame{};
  }
  ChangePhysicState(EBObjPhysicState::Ingame);
  if (doneCallback) doneCallback();
}
