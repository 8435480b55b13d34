#pragma once
// One rigid piece of a balancing object, on a scene object that carries its PhysicsBody.
// It turns the physics state its object asks for into body settings, turns its first
// landing contact in a finish show into a shake (a success shake rocks the whole object
// about the landing point and the models it landed on; a defeat shake rocks the piece
// itself, then frees it to topple), and reports the end of its show once through the done
// callback its object registers with Init (the main model only).
//
// The model's parent is the common parent of its object's models; the node above that,
// the owner node, is the object's root, which a success shake carries.
#include <functional>

#include "objects/EBObjBasicModelStyle.h"
#include "objects/EBObjPhysicState.h"
#include "platform/math/Vec.h"
#include "platform/physics/Contact.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/resources/Fields.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class BalancingFractureRigidModel;

class BalancingBasicRigidModel : public platform::Component {
 public:
  using DoneCallback = std::function<void(bool success)>;

  static constexpr float kDrag = 0.01f;
  static constexpr float kAngularDrag = 0.05f;
  static constexpr float kHoldDrag = 100000;
  static constexpr float kShakeSeconds = 1.0f;
  static constexpr float kShakeMoreSeconds = 0.75f;
  static constexpr float kSuccessAmplitude = 5;
  // In FailFinish a model reports at its next contact. One that comes to rest where it
  // lies (below kRestSpeed, in units and radians per second, for kRestSeconds) will meet
  // nothing new: the contact it rests on is the one it reports, so that it still breaks.
  static constexpr float kRestSpeed = 0.05f;
  static constexpr float kRestSeconds = 0.25f;

  static void Describe(platform::Fields<BalancingBasicRigidModel>& f);

  // Stores the done callback, replacing any earlier one.
  void Init(DoneCallback onEnterCollisionDoneCallback);
  void ChangePhysicState(EBObjPhysicState state);
  void SetDrag(float drag, float angularDrag);
  BalancingFractureRigidModel* FractureRigidModel() const;

  void OnContactBegin(const platform::Contact& contact) override;
  void FixedUpdate() override;

  // Read access for the object, the shows and tests.
  EBObjPhysicState PhysicState() const { return _physicState; }
  EBObjBasicModelStyle BasicModelStyle() const { return _basicModelStyle; }
  platform::PhysicsBody* Rigidbody() const { return _rigidbody.Get(); }
  bool IsShakeChecked() const { return _shakeCheckFlag; }
  bool HasReported() const { return _calledOnEnterCollisionDoneCallback; }
  bool IsShaking() const;
  float ShakeDuration() const { return _shakeDuration; }
  platform::SceneObject* PivotObject() const { return _pivotGo.Get(); }
  BalancingBasicRigidModel* UnderModel() const { return _underModel.Get(); }
  // The parent of the model's parent: the node a success shake carries; null when the
  // model stands less than two levels deep.
  platform::SceneNode* OwnerNode() const;

 private:
  void ApplyBodySettings(EBObjPhysicState state);
  platform::Freeze ConstraintsByStyle() const;
  void ShakeMore();
  void OnContactBegin_WIthShake(const platform::Contact& contact);
  void OnContactBegin_AfterFail();
  // The knock of a contact that began, as loud as it was hard.
  void SoundImpact(const platform::Contact& contact);
  void ShowSuccessShake(platform::Vec3 pivotPos);
  void ShowFailShake(platform::Vec3 pivotPos);
  // The pivot of a shake, named prefix + owner node name, under the nearest stage.
  void CreatePivot(const char* prefix, platform::Vec3 pivotPos, const char* noStageError);
  void Report(bool success);
  platform::Routine Co_ShakeForSuccess();
  platform::Routine Co_ShakeForFail();

  platform::Ref<BalancingFractureRigidModel> _fractureRigidModel;
  platform::Ref<platform::PhysicsBody> _rigidbody;
  EBObjBasicModelStyle _basicModelStyle = EBObjBasicModelStyle::Normal;
  EBObjPhysicState _physicState = EBObjPhysicState::None;
  DoneCallback _onEnterCollisionDoneCallback;
  bool _calledOnEnterCollisionDoneCallback = false;
  bool _shakeCheckFlag = false;
  platform::RoutineHandle _coShake;
  float _shakeDuration = 0;
  platform::Ref<platform::SceneObject> _pivotGo;
  platform::Ref<BalancingBasicRigidModel> _underModel;
  float _restSeconds = 0;
};
