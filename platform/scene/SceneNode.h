#pragma once
// The placement of a SceneObject: local position, rotation and scale under an optional
// parent, with ordered children. World values are derived on demand from the chain of
// parents, so there is no cache to go stale.
#include <string>
#include <vector>

#include "platform/math/Quat.h"
#include "platform/math/Vec.h"

namespace platform {

class SceneObject;

class SceneNode {
 public:
  explicit SceneNode(SceneObject& owner) : _object(&owner) {}
  SceneNode(const SceneNode&) = delete;
  SceneNode& operator=(const SceneNode&) = delete;

  SceneObject& Object() const { return *_object; }
  const std::string& Name() const;

  // Local placement.
  Vec3 LocalPosition() const { return _localPosition; }
  void SetLocalPosition(Vec3 p);
  Quat LocalRotation() const { return _localRotation; }
  void SetLocalRotation(Quat q);
  Vec3 LocalScale() const { return _localScale; }
  void SetLocalScale(Vec3 s);
  Vec3 LocalEulerAngles() const { return _localRotation.Euler(); }
  void SetLocalEulerAngles(Vec3 deg) { SetLocalRotation(Quat::FromEuler(deg)); }

  // World placement.
  Vec3 Position() const;
  void SetPosition(Vec3 p);
  Quat Rotation() const;
  void SetRotation(Quat q);
  Vec3 EulerAngles() const { return Rotation().Euler(); }
  void SetEulerAngles(Vec3 deg) { SetRotation(Quat::FromEuler(deg)); }
  Vec3 LossyScale() const;
  void SetPositionAndRotation(Vec3 p, Quat q);

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
  Vec3 InverseTransformDirection(Vec3 world) const { return Rotation().Inverse() * world; }
  Vec3 Right() const { return Rotation() * Vec3::Right(); }
  Vec3 Up() const { return Rotation() * Vec3::Up(); }
  Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
  // Rotates about a world point and axis, like a hand turning the node around a pivot.
  void RotateAround(Vec3 point, Vec3 axis, float degrees);

  // Hierarchy. With keepWorld the node keeps its world placement under the new parent.
  SceneNode* Parent() const { return _parent; }
  void SetParent(SceneNode* parent, bool keepWorld = true);
  const std::vector<SceneNode*>& Children() const { return _children; }
  int ChildCount() const { return static_cast<int>(_children.size()); }
  SceneNode* Child(int i) const;
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
  SceneNode* Root();
  bool IsChildOf(const SceneNode& ancestor) const;
  // Direct child by name, or a path of names separated by '/'.
  SceneNode* Find(const std::string& path) const;

  // Bumped on every placement change of this node; bodies use it to notice a move.
  unsigned Version() const { return _version; }

 private:
  friend class SceneObject;
  friend class Scene;
  void DetachFromParent();

  SceneObject* _object;
  SceneNode* _parent = nullptr;
  std::vector<SceneNode*> _children;
  Vec3 _localPosition{};
  Quat _localRotation{};
  Vec3 _localScale{1, 1, 1};
  unsigned _version = 0;
};

}  // namespace platform
