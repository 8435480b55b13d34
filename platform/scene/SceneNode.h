#pragma once
// The placement of a SceneObject: local position, rotation and scale under an optional
// parent, with ordered children. World position, rotation and scale are derived from the
// chain of parents when first asked for and kept until this node or one above it moves or
// changes parent, which marks the node and everything below it stale. They are computed
// exactly as from the chain itself, so a kept value is bit for bit the one derived anew.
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
  Vec3 Position() const {
    if (_worldStale) RefreshWorld();
    return _worldPosition;
  }
  void SetPosition(Vec3 p);
  Quat Rotation() const {
    if (_worldStale) RefreshWorld();
    return _worldRotation;
  }
  void SetRotation(Quat q);
  Vec3 EulerAngles() const {
    if (_worldStale) RefreshWorld();
    if (!_eulerFresh) {
      _worldEuler = _worldRotation.Euler();
      _eulerFresh = true;
    }
    return _worldEuler;
  }
  void SetEulerAngles(Vec3 deg) { SetRotation(Quat::FromEuler(deg)); }
  Vec3 LossyScale() const {
    if (_worldStale) RefreshWorld();
    return _lossyScale;
  }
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
  // This node's world values (and its parents', where stale) from the chain.
  void RefreshWorld() const;
  // The world values of this node and its subtree no longer hold. A stale node's whole
  // subtree is stale, so the walk stops at one.
  void MarkWorldStale();

  SceneObject* _object;
  SceneNode* _parent = nullptr;
  std::vector<SceneNode*> _children;
  Vec3 _localPosition{};
  Quat _localRotation{};
  Vec3 _localScale{1, 1, 1};
  unsigned _version = 0;
  mutable Vec3 _worldPosition{};
  mutable Quat _worldRotation{};
  mutable Vec3 _lossyScale{1, 1, 1};
  mutable Vec3 _worldEuler{};
  mutable bool _worldStale = true;
  mutable bool _eulerFresh = false;  // of the world rotation as it stands
};

}  // namespace platform
