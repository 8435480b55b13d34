#pragma once
// A scene owns its objects and runs their lifecycle steps. Destruction is queued and
// flushed at the end of the frame; a destroyed object is never touched again.
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/RunState.h"
#include "platform/scene/SceneObject.h"

namespace platform {

class Scene;

// Per-scene machinery that runs in the fixed step after the components' FixedUpdate
// (the physics world is one).
class SceneSystem {
 public:
  virtual ~SceneSystem() = default;
  virtual void FixedStep(Scene&, float /*dt*/) {}
  // Kept objects moved into another scene: drop what refers to them.
  virtual void OnObjectLeaving(SceneObject&) {}
};

class Scene {
 public:
  // Every scene belongs to the engine that runs it: its time, screen, input and the rest
  // are that engine's. A test that needs a bare scene makes a fresh Engine (a fresh world)
  // and builds in its active scene, or in a scene of its own on that engine.
  explicit Scene(RunState& run, std::string name = "Untitled", int buildIndex = -1);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& Name() const { return _name; }
  int BuildIndex() const { return _buildIndex; }

  Engine& GetEngine() const { return _run->GetEngine(); }
  // The same engine, for the rooms below the frame loop (see RunState.h).
  RunState& GetRun() const { return *_run; }

  // The scene the running engine plays, for lookups that have no scene at hand (the main
  // camera); null while no engine runs. Set by the engine alone.
  static Scene* Active() { return _active; }
  static void SetActive(Scene* scene) { _active = scene; }

  // A new shown object. With wake=false it stays asleep (no Awake) until WakeObject, so a
  // loader can fill a whole tree before any of it runs.
  SceneObject* CreateObject(std::string name, SceneNode* parent = nullptr, bool wake = true);
  // Awake and OnEnable for every component of the shown part of the tree, all of them
  // before anything else runs.
  void WakeObject(SceneObject& root);

  // Both take effect at the end of the frame.
  void Destroy(SceneObject* object);
  void Destroy(Component* component);

  std::vector<SceneObject*> Roots() const;
  const std::vector<std::unique_ptr<SceneObject>>& Objects() const { return _objects; }
  // A root by name, or a path "Root/Child/Grandchild".
  SceneObject* Find(const std::string& path) const;
  template <typename T>
  T* FindComponent(bool includeHidden = false) const {
    for (auto& o : _objects) {
      if (o->IsDestroyRequested() || (!includeHidden && !o->ActiveInHierarchy())) continue;
      if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  template <typename T>
  std::vector<T*> FindComponents(bool includeHidden = false) const {
    std::vector<T*> out;
    FindComponents(out, includeHidden);
    return out;
  }
  // The same into `out` (cleared first), for per-frame callers that keep its capacity.
  template <typename T>
  void FindComponents(std::vector<T*>& out, bool includeHidden = false) const {
    out.clear();
    for (auto& o : _objects)
      if (!o->IsDestroyRequested() && (includeHidden || o->ActiveInHierarchy())) o->GetComponents<T>(out);
  }

  template <typename T>
  T& System() {
    for (auto& [type, sys] : _systems)
      if (type == std::type_index(typeid(T))) return static_cast<T&>(*sys);
    _systems.emplace_back(std::type_index(typeid(T)), std::make_unique<T>(*this));
    return static_cast<T&>(*_systems.back().second);
  }
  template <typename T>
  T* FindSystem() const {
    for (auto& [type, sys] : _systems)
      if (type == std::type_index(typeid(T))) return static_cast<T*>(sys.get());
    return nullptr;
  }

  // Frame steps, in the engine's order.
  void RunFixedStep(float dt);
  void RunStarts();
  void RunUpdates();
  void FlushDestroyed();
  void NotifyPause(bool paused);

  // Changes whenever objects come or go, components are added, removed or enabled,
  // objects are shown or hidden, or nodes change parent or sibling order: the scene's
  // shape, which caches of it (the UI layout's tree) follow. Placements and fields are
  // not part of it. Each change draws a number no scene has had, so a version also tells
  // one scene from another.
  uint64_t StructureVersion() const { return _structureVersion; }
  void NoteStructureChange();

  // Moves the objects kept across a scene load (and their subtrees) into `target`.
  void HandOverKeptObjects(Scene& target);
  // Destroys everything now (scene unload).
  void Clear();

  // Called by objects and components.
  void QueueStart(Component& c);

 private:
  friend class SceneObject;
  template <typename Step>
  void ForEachRunningComponent(uint8_t frameStep, Step step);
  template <typename Step>
  void RunOn(SceneObject& o, uint8_t frameStep, Step& step);
  void ComponentsChanged() {
    _steppedStale = true;
    NoteStructureChange();
  }
  void DestroyNow(SceneObject& o);
  void CallOnDestroy(SceneObject& o);

  static inline Scene* _active = nullptr;
  RunState* _run;
  std::string _name;
  int _buildIndex;
  std::vector<std::unique_ptr<SceneObject>> _objects;
  std::vector<Ref<Component>> _pendingStart;
  std::vector<Ref<Component>> _startBatch;
  std::vector<Ref<SceneObject>> _pendingDestroy;
  std::vector<Ref<Component>> _pendingRemoval;
  std::vector<std::pair<std::type_index, std::unique_ptr<SceneSystem>>> _systems;
  // The objects that have a component with an Update or a FixedUpdate, in object order:
  // the passes walk these rather than every object. Rebuilt, between passes, once
  // components or objects have come or gone.
  std::vector<SceneObject*> _stepped;
  bool _steppedStale = true;
  int _passDepth = 0;
  uint64_t _structureVersion;
};

}  // namespace platform
