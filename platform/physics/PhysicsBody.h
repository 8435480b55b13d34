#pragma once
// The rigid body of a scene object. Its colliders are the colliders on its own object and
// on child objects that carry no body of their own (a compound body). The node is the
// truth for placement: set the node's position or rotation to move the body, kinematic or
// not; the physics writes moving bodies back to their nodes after each fixed step.
//
// Changing a setting wakes the body when the value actually changes. Velocities are in
// world units per second and radians per second.
#include <cstdint>

#include "platform/math/Vec.h"
#include "platform/resources/Fields.h"
#include "platform/scene/Component.h"

namespace platform {

class PhysicsWorld;
struct BodyRecord;

// Freeze flags; combine with |.
enum class Freeze : uint8_t {
  None = 0,
  PositionX = 1 << 0,
  PositionY = 1 << 1,
  PositionZ = 1 << 2,
  RotationX = 1 << 3,
  RotationY = 1 << 4,
  RotationZ = 1 << 5,
  Position = PositionX | PositionY | PositionZ,
  Rotation = RotationX | RotationY | RotationZ,
  All = Position | Rotation,
};
constexpr Freeze operator|(Freeze a, Freeze b) {
  return static_cast<Freeze>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr Freeze operator&(Freeze a, Freeze b) {
  return static_cast<Freeze>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}
constexpr bool Any(Freeze f) { return f != Freeze::None; }

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class PhysicsBody : public Component {
 public:
  ~PhysicsBody() override;

  static void Describe(Fields<PhysicsBody>& f);

  float Mass() const { return _mass; }
  void SetMass(float mass);  // > 0 and finite
  bool IsKinematic() const { return _isKinematic; }
  void SetIsKinematic(bool kinematic);
  // Off: the body neither collides, nor reports contacts, nor is hit by rays.
  bool DetectCollisions() const { return _detectCollisions; }
  void SetDetectCollisions(bool detect);
  bool UseGravity() const { return _useGravity; }
  void SetUseGravity(bool use);
  // Each fixed step: v <- v * max(0, 1 - drag * dt), after forces and contacts.
  float Drag() const { return _drag; }
  void SetDrag(float drag);  // >= 0 and finite
  float AngularDrag() const { return _angularDrag; }
  void SetAngularDrag(float drag);
  Freeze Constraints() const;
  void SetConstraints(Freeze freeze);

  Vec3 Velocity() const;
  void SetVelocity(Vec3 v);
  Vec3 AngularVelocity() const;
  void SetAngularVelocity(Vec3 w);
  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);

  void WakeUp();
  void Sleep();
  // The contacts the body is in when the next fixed step ends are handed out as beginning
  // then, also those that began long before: for a body whose part changes while it
  // touches something (what it rests on is news to it from now on).
  void RestartContacts();
  bool IsSleeping() const;
  // Below both speeds for two seconds the body (with its island) goes to sleep.
  float LinearSleepThreshold() const { return _linearSleep; }
  float AngularSleepThreshold() const { return _angularSleep; }
  void SetSleepThresholds(float linear, float angular);

  // False when the body could not be built (a degenerate collider), or is not in a world.
  bool IsSimulated() const;
  // Centre of mass in world space (the node's position when the body is not simulated).
  Vec3 WorldCenterOfMass() const;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  friend struct PhysicsWorldImpl;
  void Changed();  // wakes and pushes settings to the live body

  float _mass = 1;
  bool _isKinematic = false;
  bool _detectCollisions = true;
  bool _useGravity = true;
  float _drag = 0;
  float _angularDrag = 0.05f;
  bool _freezePositionX = false, _freezePositionY = false, _freezePositionZ = false;
  bool _freezeRotationX = false, _freezeRotationY = false, _freezeRotationZ = false;
  float _linearSleep = -1, _angularSleep = -1;  // negative: the world's defaults

  PhysicsWorld* _world = nullptr;
  BodyRecord* _record = nullptr;
};

}  // namespace platform
