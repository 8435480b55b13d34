#pragma once
// One piece of puzzle mode: ties its body, its visible model and the three markers its
// on-screen handles are placed from, and switches the body between four physics states.
//
// Three nodes matter: the piece's own node (this component's), the body node (its
// PhysicsBody's; InitWithIngame, RotationZ and the touch controller place and turn it) and
// the model node (a descendant of the body node; RotationY turns it).
#include "platform/math/Vec.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/resources/Fields.h"
#include "platform/scene/Component.h"
#include "puzzle/EStuffPhysicState.h"

class Stuff : public platform::Component {
 public:
  static void Describe(platform::Fields<Stuff>& f) {
    f.Private("_id", &Stuff::_id)
        .Private("_model", &Stuff::_model)
        .Private("_center", &Stuff::_center)
        .Private("_rotY", &Stuff::_rotY)
        .Private("_rotZ", &Stuff::_rotZ)
        .Private("_rigidbody", &Stuff::_rigidbody)
        .Private("_wegithForPointPosition", &Stuff::_wegithForPointPosition);
  }

  int Id() const { return _id; }
  platform::SceneObject* Model() const { return _model.Get(); }
  platform::PhysicsBody* RigidBody() const { return _rigidbody.Get(); }
  float WeightForPointPosition() const { return _wegithForPointPosition; }
  float YAngle() const { return _angleY; }
  // The body node's Euler Z angle (0 without a body).
  float ZAngle() const;
  EStuffPhysicState PhysicState() const { return _physicState; }
  // World positions of the three markers (the piece's own position for a missing one).
  platform::Vec3 CenterPointPosition() const { return MarkerPosition(_center); }
  platform::Vec3 RotationYPointPosition() const { return MarkerPosition(_rotY); }
  platform::Vec3 RotationZPointPosition() const { return MarkerPosition(_rotZ); }

  // The state is stored first, whatever it is; a known one is then applied to the body in
  // full, also when it is the current one.
  void ChangePhysicState(EStuffPhysicState state);
  // The piece switched off at (posX, 8.5, 0), unturned, with no Y turn.
  void InitWithIngame(float posX);
  // A further turn of `angle` degrees about world up, on the model node.
  void RotationY(float angle);
  // The body node turned to `angle` degrees about the view axis, replacing its turn.
  void RotationZ(float angle);

  static constexpr float kStartHeight = 8.5f;

  void Awake() override;
  void OnEnable() override;

 private:
  platform::Vec3 MarkerPosition(const platform::Ref<platform::SceneObject>& marker) const;
  void SwitchOff();

  int _id = 0;
  platform::Ref<platform::SceneObject> _model;
  platform::Ref<platform::SceneObject> _center;
  platform::Ref<platform::SceneObject> _rotY;
  platform::Ref<platform::SceneObject> _rotZ;
  platform::Ref<platform::PhysicsBody> _rigidbody;
  float _wegithForPointPosition = 1;
  float _angleY = 0;
  EStuffPhysicState _physicState = EStuffPhysicState::FullPhysic;
  bool _enabledOnce = false;
};
