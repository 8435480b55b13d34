#pragma once
// An entity of a scene: a name, an active flag, a layer, components and one node.
// Objects are owned by their Scene; everyone else holds a Ref.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/scene/Ref.h"
#include "platform/scene/SceneNode.h"

namespace platform {

class Component;
class Scene;

// `c` as a T, or null: dynamic_cast's answer, remembered per dynamic type. Lookups run
// over every component of an object, many times a frame, and a failed dynamic_cast walks
// the type's bases comparing their names; the answer for one dynamic type never changes,
// so it is kept in a small direct-mapped table keyed by the address of the type's
// type_info (two addresses for one type only cost a second entry). C is Component; it is
// a parameter so that the body is checked where Component is complete.
template <typename T, typename C>
T* ComponentCast(C& c) {
  if constexpr (!std::is_base_of_v<C, T> || std::is_same_v<C, T>) {
    return dynamic_cast<T*>(&c);
  } else {
    const std::type_info* type = &typeid(c);
    if (type == &typeid(T)) return static_cast<T*>(&c);
    struct Slot {
      const std::type_info* type;
      bool isT;
    };
    // Per thread, so that no lock is needed; filled on first sight of each type.
    static thread_local Slot table[64];
    const auto bits = reinterpret_cast<std::uintptr_t>(type);
    Slot& slot = table[((bits >> 3) * 0x9E3779B97F4A7C15ull) >> 58];
    if (slot.type != type) slot = {type, dynamic_cast<T*>(&c) != nullptr};
    return slot.isT ? static_cast<T*>(&c) : nullptr;
  }
}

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
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    c->SetFrameSteps(T::template FrameStepsOf<T>());
    return static_cast<T*>(AddComponent(std::move(c)));
  }
  Component* AddComponent(std::unique_ptr<Component> c);
  const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

  template <typename T>
  T* GetComponent() const {
    for (auto& c : _components)
      if (auto* t = ComponentCast<T>(*c); t && !IsPendingRemoval(*c)) return t;
    return nullptr;
  }
  template <typename T>
  void GetComponents(std::vector<T*>& out) const {
    for (auto& c : _components)
      if (auto* t = ComponentCast<T>(*c); t && !IsPendingRemoval(*c)) out.push_back(t);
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
