#pragma once
// An entity of a scene: a name, an active flag, a layer, components and one node.
// Objects are owned by their Scene; everyone else holds a Ref.
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Ref.h"
#include "platform/scene/SceneNode.h"

namespace platform {

class Component;
class Scene;

class SceneObject : public Object {
 public:
  SceneObject(Scene& scene, std::string name);
  ~SceneObject() override;

  const std::string& Name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }
  int Layer() const { return _layer; }
  void SetLayer(int layer) { _layer = layer; }
  SceneNode& Node() { return _node; }
  const SceneNode& Node() const { return _node; }
  Scene& GetScene() const { return *_scene; }

  // Show and hide. Hiding calls OnDisable on the components of the whole shown subtree and
  // stops their routines; showing wakes (Awake once) and enables them again.
  bool ActiveSelf() const { return _activeSelf; }
  bool ActiveInHierarchy() const { return _activeInHierarchy; }
  void SetActive(bool active);

  // Keeps the object (and its subtree) alive when another scene is loaded.
  void DontDestroyOnLoad();
  bool IsDestroyRequested() const { return _destroyRequested; }
  bool IsKeptOnLoad() const { return _keepOnLoad; }

  // Adds a component. It is woken at once when the object is shown (and the object has
  // been woken itself), otherwise when it is first shown.
  template <typename T, typename... Args>
  T* AddComponent(Args&&... args) {
    return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  Component* AddComponent(std::unique_ptr<Component> c);
  const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

  template <typename T>
  T* GetComponent() const {
    for (auto& c : _components)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !IsPendingRemoval(*c)) return t;
    return nullptr;
  }
  template <typename T>
  void GetComponents(std::vector<T*>& out) const {
    for (auto& c : _components)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !IsPendingRemoval(*c)) out.push_back(t);
  }
  // Self first, then the subtree depth first in sibling order; hidden objects only when asked.
  template <typename T>
  T* GetComponentInChildren(bool includeHidden = false) const {
    if (!includeHidden && !_activeInHierarchy) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (SceneNode* child : _node.Children())
      if (T* t = child->Object().GetComponentInChildren<T>(includeHidden)) return t;
    return nullptr;
  }
  template <typename T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeHidden = false) const {
    if (!includeHidden && !_activeInHierarchy) return;
    GetComponents<T>(out);
    for (SceneNode* child : _node.Children()) child->Object().GetComponentsInChildren<T>(out, includeHidden);
  }
  // Self first, then each ancestor up to the root.
  template <typename T>
  T* GetComponentInParent(bool includeHidden = false) const {
    for (const SceneNode* n = &_node; n; n = n->Parent()) {
      const SceneObject& o = n->Object();
      if (!includeHidden && !o._activeInHierarchy) continue;
      if (T* t = o.GetComponent<T>()) return t;
    }
    return nullptr;
  }

  // Engine internals.
  bool IsAwake() const { return _awake; }

 private:
  friend class Scene;
  friend class SceneNode;
  friend class Component;
  static bool IsPendingRemoval(const Component& c);
  void RefreshActive(bool parentActive);
  // Awake once, then OnEnable and a queued Start; `reenable` also re-enables woken ones.
  void ShowComponent(Component& c, bool reenable);
  void WakeTree();
  void MarkDestroyed();

  Scene* _scene;
  std::string _name;
  int _layer = 0;
  bool _activeSelf = true;
  bool _activeInHierarchy = true;
  bool _awake = false;
  bool _destroyRequested = false;
  bool _keepOnLoad = false;
  SceneNode _node;
  std::vector<std::unique_ptr<Component>> _components;
};

}  // namespace platform
