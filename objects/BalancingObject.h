#pragma once
// One movable object of a stage, on the root of the object's template. It owns the
// object's physics state and passes it on to its basic rigid models, runs the settle phase
// that brings a dropped object to rest in the air, swaps basic models for their fracture
// models when the object breaks apart, and tells the stage through OnFinishDirectionCallback
// when its part of a finish show is over. Its main model's node is the object's reference
// position and angle; the score calculator keeps its bookkeeping here.
#include <functional>
#include <vector>

#include "objects/EBObjPhysicState.h"
#include "platform/core/EventList.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"
#include "platform/resources/Fields.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class BalancingBasicRigidModel;
class BalancingFractureRigidModel;

class BalancingObject : public platform::Component {
 public:
  using DoneCallback = std::function<void()>;

  // The settle phase: once the main model is at or below a release height drawn from
  // [5, 6], drag and angular drag rise together from 0 to kSettleDrag over kSettleSeconds.
  static constexpr float kSettleSeconds = 1;
  static constexpr float kSettleDrag = 50;

  static void Describe(platform::Fields<BalancingObject>& f);

  int Id() const { return _id; }
  bool IsMultiJoints() const { return _isMultiJoints; }
  EBObjPhysicState PhysicState() const { return _physicState; }

  // World position of the main model's node.
  platform::Vec3 MainModelPosition() const;
  void SetMainModelPosition(platform::Vec3 position);
  // The main model node's Euler Z angle, 0 to 360. Writing sets the node's world rotation
  // to (0, 0, degrees), dropping any X and Y angle.
  float MainModelRotationZ() const;
  void SetMainModelRotationZ(float degrees);
  // Moves the whole object, every model with it, so that its main model stands at
  // `position`, turned to `degrees` about Z alone: a stage template holds its objects in
  // the answer pose, and play starts them from their start points.
  void PlaceMainModel(platform::Vec3 position, float degrees);

  // Plain storage for the score calculator.
  float LastScore() const { return _lastScore; }
  void SetLastScore(float score) { _lastScore = score; }
  int LastAnswerIndex() const { return _lastAnswerIndex; }
  void SetLastAnswerIndex(int index) { _lastAnswerIndex = index; }
  bool IsCheckedAnswer() const { return _isCheckedAnswer; }
  void SetIsCheckedAnswer(bool checked) { _isCheckedAnswer = checked; }

  // Invoked once when the object's part of a finish show is over.
  platform::EventList& OnFinishDirectionCallback() { return _onFinishDirectionCallback; }
  // Whether that has happened (a show that gives up on its objects names those that did not).
  bool FinishReported() const { return _finishReported; }

  // Shows the basic models, hides the fracture models, lets the object fall and settle;
  // `doneCallback` (may be empty) runs once it is held in Ingame.
  void BeginIngame(DoneCallback doneCallback);
  void ChangePhysicState(EBObjPhysicState state);

  // Read access for the stage and tests.
  platform::SceneObject* MainBasicModel() const { return _mainBasicModel.Get(); }
  const std::vector<platform::Ref<BalancingBasicRigidModel>>& BasicRigidModels() const { return _basicRigidModels; }
  const std::vector<platform::Ref<BalancingFractureRigidModel>>& FractureRigidModels() const {
    return _fractureRigidModels;
  }
  bool IsSettling() const;

 protected:
  void Awake() override;
  void FixedUpdate() override;
  void Update() override;

 private:
  void SetVisibleFractureRigidModels(bool visible);
  void SetVisibleBasicRigidModels(bool visible);
  void BreakApart();
  void SetModelsDrag(float drag);
  void OnMainModelDone(bool success);
  void HoldJointSubs();
  platform::Routine Co_ChangePhysicStateToIngame(DoneCallback doneCallback);

  int _id = 0;
  bool _isMultiJoints = false;
  platform::Ref<platform::SceneObject> _mainBasicModel;
  std::vector<platform::Ref<BalancingBasicRigidModel>> _basicRigidModels;
  std::vector<platform::Ref<BalancingFractureRigidModel>> _fractureRigidModels;
  platform::Ref<platform::SceneObject> _hudCenter;
  platform::Ref<platform::SceneObject> _hudRotationY;
  platform::RoutineHandle _coChangePhysicStateToIngame;
  EBObjPhysicState _physicState = EBObjPhysicState::None;
  float _lastScore = 0;
  int _lastAnswerIndex = -1;
  bool _isCheckedAnswer = false;
  bool _finishReported = false;
  platform::EventList _onFinishDirectionCallback;
  // The joint subs' places relative to the main model, as authored.
  struct SubPose {
    platform::Ref<BalancingBasicRigidModel> model;
    platform::Vec3 position;
    platform::Quat rotation;
  };
  std::vector<SubPose> _subPoses;
};
