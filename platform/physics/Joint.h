#pragma once
// Joints tie the body on their own object to a connected body, or to the world when none
// is set. The anchor and axis are in the joint object's local frame; the connected side is
// taken from where both bodies stand when the joint is made.
#include "platform/math/Vec.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/resources/Fields.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace platform {

struct JointRecord;

class Joint : public Component {
 public:
  ~Joint() override;

  PhysicsBody* ConnectedBody() const { return _connectedBody.Get(); }
  void SetConnectedBody(PhysicsBody* body);
  Vec3 Anchor() const { return _anchor; }
  void SetAnchor(Vec3 anchor);
  // Whether the two joined bodies still collide with each other (off by default).
  bool EnableCollision() const { return _enableCollision; }
  void SetEnableCollision(bool enable);

 protected:
  template <typename T>
  static void DescribeBase(Fields<T>& f) {
    f.Field("ConnectedBody", static_cast<Ref<PhysicsBody> T::*>(&Joint::_connectedBody))
        .Field("Anchor", static_cast<Vec3 T::*>(&Joint::_anchor))
        .Field("EnableCollision", static_cast<bool T::*>(&Joint::_enableCollision));
  }
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Changed();

  Ref<PhysicsBody> _connectedBody;
  Vec3 _anchor{};
  bool _enableCollision = false;

 private:
  friend class PhysicsWorld;
  friend struct PhysicsWorldImpl;
  bool _wantsConnected = false;  // a connected body was given; its loss leaves the joint slack
  PhysicsWorld* _world = nullptr;
  JointRecord* _record = nullptr;
};

// Holds the two bodies in their relative placement.
class FixedJoint : public Joint {
 public:
  static void Describe(Fields<FixedJoint>& f);
};

// Lets the two bodies turn about one axis through the anchor, optionally within limits
// (degrees, about the axis, zero at the pose the joint was made in).
class HingeJoint : public Joint {
 public:
  static void Describe(Fields<HingeJoint>& f);
  Vec3 Axis() const { return _axis; }
  void SetAxis(Vec3 axis);
  bool UseLimits() const { return _useLimits; }
  float MinAngle() const { return _minAngle; }
  float MaxAngle() const { return _maxAngle; }
  void SetLimits(bool use, float minDegrees, float maxDegrees);

 private:
  friend struct PhysicsWorldImpl;
  Vec3 _axis{0, 0, 1};
  bool _useLimits = false;
  float _minAngle = -45, _maxAngle = 45;
};

}  // namespace platform
