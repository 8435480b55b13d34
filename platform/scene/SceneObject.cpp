/*
 * Brings components to life and passes visibility down the object tree. AddComponent, WakeTree and
 * RefreshActive all go through ShowComponent, which calls Awake once, then OnEnable, and queues
 * Start with the scene. Until WakeTree has run, components are merely stored.
 */
#include "platform/scene/SceneObject.h"

#include "platform/core/Log.h"
#include "platform/routine/RoutineScheduler.h"
#include "platform/scene/Component.h"
#include "platform/scene/Scene.h"

namespace platform {

SceneObject::SceneObject(Scene& scene, std::string name) : _scene(&scene), _name(std::move(name)), _node(*this) {}

SceneObject::~SceneObject() {
  // Children are owned by the scene, not by the parent node; just cut the links.
  for (SceneNode* c : _node._children) {
    c->_parent = nullptr;
    c->MarkWorldStale();
  }
  _node._children.clear();
  _node.DetachFromParent();
}

bool SceneObject::IsPendingRemoval(const Component& c) { return c._removeRequested; }

Component* SceneObject::AddComponent(std::unique_ptr<Component> c) {
  if (!c) return nullptr;
  Component* raw = c.get();
  raw->_object = this;
  _components.push_back(std::move(c));
  _scene->ComponentsChanged();
  if (_awake && _activeInHierarchy) ShowComponent(*raw, false);
  return raw;
}

void SceneObject::ShowComponent(Component& c, bool reenable) {
  if (c._removeRequested) return;
  if (c._awoken) {
    // An Awake running in WakeTree may add a component, which AddComponent shows at once. The
    // WakeTree loop then reaches it too, and this return prevents a second OnEnable.
    if (!reenable) return;
  } else {
    c._awoken = true;
    c.Awake();
  }
  // Awake may have hidden the object again.
  if (c._enabled && _activeInHierarchy) {
    c.OnEnable();
    _scene->QueueStart(c);
  }
}

void SceneObject::SetActive(bool active) {
  if (_activeSelf == active) return;
  _activeSelf = active;
  RefreshActive(_node.Parent() ? _node.Parent()->Object().ActiveInHierarchy() : true);
}

void SceneObject::RefreshActive(bool parentActive) {
  bool now = parentActive && _activeSelf;
  // Stops where nothing changes: a child hidden by its own flag stays hidden when its parent is
  // shown, so its subtree is not visited.
  if (now == _activeInHierarchy) return;
  _activeInHierarchy = now;
  _scene->NoteStructureChange();
  if (!now) {
    for (size_t i = 0; i < _components.size(); ++i) {
      Component& c = *_components[i];
      if (c._awoken && c._enabled) c.OnDisable();
      c.StopAllRoutines();
    }
  } else if (_awake) {
    for (size_t i = 0; i < _components.size(); ++i) ShowComponent(*_components[i], true);
  }
  // Copy: a handler above may reparent children.
  std::vector<SceneNode*> children = _node.Children();
  // Passes the member rather than the local result, since a handler above may have changed the
  // visibility again.
  for (SceneNode* child : children) child->Object().RefreshActive(_activeInHierarchy);
}

void SceneObject::WakeTree() {
  if (_awake) return;
  // Set even on a hidden object, so its components awake when RefreshActive first shows it.
  _awake = true;
  if (_activeInHierarchy)
    for (size_t i = 0; i < _components.size(); ++i) ShowComponent(*_components[i], false);
  std::vector<SceneNode*> children = _node.Children();
  for (SceneNode* child : children) child->Object().WakeTree();
}

void SceneObject::DontDestroyOnLoad() {
  SceneObject& root = _node.Root()->Object();
  // The flag goes on the root because HandOverKeptObjects looks at roots and moves their whole
  // subtree.
  root._keepOnLoad = true;
}

void SceneObject::MarkDestroyed() { MarkDead(); }

}  // namespace platform
