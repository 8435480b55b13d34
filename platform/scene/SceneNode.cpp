/*
 * Converts between local and world placement and maintains the parent and child links. Local
 * values are the source; setters mark the cached world values stale down the tree, and
 * RefreshWorld recomputes them on the next read. World setters translate into the parent's space
 * and then use the local setters. SetParent ties both halves together and finally passes the new
 * parent's visibility on to the object.
 */
#include "platform/scene/SceneNode.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace platform {

namespace {
// A zero scale has no inverse; returning 0 on that axis keeps infinities and NaN out of
// placements.
float SafeDiv(float a, float b) { return b != 0 ? a / b : 0.0f; }
}  // namespace

const std::string& SceneNode::Name() const { return _object->Name(); }

void SceneNode::SetLocalPosition(Vec3 p) {
  _localPosition = p;
  ++_version;
  MarkWorldStale();
}
void SceneNode::SetLocalRotation(Quat q) {
  _localRotation = q.Normalized();
  ++_version;
  MarkWorldStale();
}
void SceneNode::SetLocalScale(Vec3 s) {
  _localScale = s;
  ++_version;
  MarkWorldStale();
}

void SceneNode::MarkWorldStale() {
  if (_worldStale) return;
  _worldStale = true;
  for (SceneNode* c : _children) c->MarkWorldStale();
}

void SceneNode::RefreshWorld() const {
  if (_parent) {
    // Refreshing the parent first keeps the rule that no fresh node sits below a stale one.
    // MarkWorldStale relies on it when it stops early.
    if (_parent->_worldStale) _parent->RefreshWorld();
    // The same products, in the same order, as walking the chain up each time.
    _worldPosition = _parent->TransformPoint(_localPosition);
    _worldRotation = _parent->_worldRotation * _localRotation;
    // Multiplied axis by axis, so the skew that a rotated child gets under a non-uniformly scaled
    // parent is not represented.
    _lossyScale = Vec3::Scale(_parent->_lossyScale, _localScale);
  } else {
    _worldPosition = _localPosition;
    _worldRotation = _localRotation;
    _lossyScale = _localScale;
  }
  _worldStale = false;
  _eulerFresh = false;
}

Vec3 SceneNode::TransformPoint(Vec3 local) const {
  // Scale, then rotation, then translation. Unrotated, at position 1 with scale 2, a local x of 3
  // becomes 3 * 2 + 1 = 7 in the parent's space.
  Vec3 p = _localPosition + _localRotation * Vec3::Scale(_localScale, local);
  return _parent ? _parent->TransformPoint(p) : p;
}

Vec3 SceneNode::InverseTransformPoint(Vec3 world) const {
  // The recursion undoes the outermost ancestor first, then each level in reverse order: 7 minus
  // position 1, divided by scale 2, gives back 3.
  Vec3 p = _parent ? _parent->InverseTransformPoint(world) : world;
  Vec3 r = _localRotation.Inverse() * (p - _localPosition);
  return {SafeDiv(r.x, _localScale.x), SafeDiv(r.y, _localScale.y), SafeDiv(r.z, _localScale.z)};
}

void SceneNode::SetPosition(Vec3 p) { SetLocalPosition(_parent ? _parent->InverseTransformPoint(p) : p); }

void SceneNode::SetRotation(Quat q) { SetLocalRotation(_parent ? _parent->Rotation().Inverse() * q : q); }

void SceneNode::SetPositionAndRotation(Vec3 p, Quat q) {
  SetPosition(p);
  SetRotation(q);
}

void SceneNode::RotateAround(Vec3 point, Vec3 axis, float degrees) {
  Quat q = Quat::AngleAxis(degrees, axis);
  Vec3 p = Position();
  // Turns the offset from the pivot. With the pivot at x = 1 and the node at x = 2, half a turn
  // about Y makes the offset -1 and puts the node at x = 0.
  SetPosition(point + q * (p - point));
  SetRotation(q * Rotation());
}

SceneNode* SceneNode::Child(int i) const {
  return (i >= 0 && i < ChildCount()) ? _children[static_cast<size_t>(i)] : nullptr;
}

int SceneNode::SiblingIndex() const {
  if (!_parent) return 0;
  auto& s = _parent->_children;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void SceneNode::SetSiblingIndex(int index) {
  if (!_parent) return;
  auto& s = _parent->_children;
  // Taken out before the index is clamped, so the index counts the remaining siblings. Moving A to
  // 1 in [A, B, C] gives [B, A, C], and a huge index appends.
  s.erase(std::find(s.begin(), s.end(), this));
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, this);
  _object->GetScene().NoteStructureChange();
}

SceneNode* SceneNode::Root() {
  SceneNode* n = this;
  while (n->_parent) n = n->_parent;
  return n;
}

bool SceneNode::IsChildOf(const SceneNode& ancestor) const {
  // Starts at the node itself, so a node counts as its own child here. SetParent depends on this
  // to refuse making a node its own parent.
  for (const SceneNode* n = this; n; n = n->_parent)
    if (n == &ancestor) return true;
  return false;
}

SceneNode* SceneNode::Find(const std::string& path) const {
  const SceneNode* cur = this;
  size_t start = 0;
  while (cur && start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const SceneNode* next = nullptr;
    // Takes the first child with a matching name and does not back up. If two children share a
    // name, a path through the second is not found.
    for (SceneNode* c : cur->_children)
      if (c->Name() == part) {
        next = c;
        break;
      }
    cur = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<SceneNode*>(cur == this ? nullptr : cur);
}

void SceneNode::DetachFromParent() {
  if (!_parent) return;
  auto& s = _parent->_children;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  _parent = nullptr;
  MarkWorldStale();
}

void SceneNode::SetParent(SceneNode* parent, bool keepWorld) {
  if (parent == _parent) return;
  if (parent && parent->IsChildOf(*this)) {
    Log::Errorf("[SceneNode.SetParent] cannot put {} under its own descendant {}", Name(), parent->Name());
    return;
  }
  // Read before detaching, because the cached world values go stale once the parent changes.
  Vec3 wp = Position();
  Quat wr = Rotation();
  Vec3 ws = LossyScale();
  DetachFromParent();
  if (parent) {
    _parent = parent;
    parent->_children.push_back(this);
  }
  if (keepWorld) {
    SetPosition(wp);
    SetRotation(wr);
    if (_parent) {
      Vec3 ps = _parent->LossyScale();
      // Divides out the new parent's scale: a world scale of 6 under a parent scale of 2 gives a
      // local 3.
      _localScale = {SafeDiv(ws.x, ps.x), SafeDiv(ws.y, ps.y), SafeDiv(ws.z, ps.z)};
    } else {
      _localScale = ws;
    }
  }
  ++_version;
  MarkWorldStale();
  _object->GetScene().NoteStructureChange();
  // Comes last because it can run component handlers, which then see the finished links and
  // placement.
  _object->RefreshActive(_parent ? _parent->Object().ActiveInHierarchy() : true);
}

}  // namespace platform
