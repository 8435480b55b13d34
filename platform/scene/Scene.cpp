/*
 * Owns a scene's objects and takes them through start, update, fixed step and destruction. Destroy
 * only flags and queues its target; FlushDestroyed later runs the callbacks, marks whole subtrees
 * dead and frees them. The queues hold Refs, so an entry whose target has died in the meantime
 * reads as null and is skipped. Update passes walk _stepped, a list of raw pointers rebuilt only
 * between passes, so code that frees or moves objects must mark it stale.
 */
#include "platform/scene/Scene.h"

#include <algorithm>
#include <atomic>

#include "platform/core/Log.h"

namespace platform {

namespace {
// One counter for all scenes, so two scenes never share a version.
std::atomic<uint64_t> g_structureVersions{0};
}

Scene::Scene(RunState& run, std::string name, int buildIndex)
    : _run(&run), _name(std::move(name)), _buildIndex(buildIndex) {
  NoteStructureChange();
}

// fetch_add returns the old value: with the counter at 7, this scene gets version 8. Relaxed order
// is enough because only the number's uniqueness matters.
void Scene::NoteStructureChange() { _structureVersion = g_structureVersions.fetch_add(1, std::memory_order_relaxed) + 1; }

Scene::~Scene() {
  Clear();
  // Cleared last, so OnDestroy handlers run by Clear can still reach this scene through Active.
  if (_active == this) _active = nullptr;
}

SceneObject* Scene::CreateObject(std::string name, SceneNode* parent, bool wake) {
  auto obj = std::make_unique<SceneObject>(*this, std::move(name));
  SceneObject* raw = obj.get();
  _objects.push_back(std::move(obj));
  NoteStructureChange();
  // Parented before waking, so Awake already sees the object in its place in the tree.
  if (parent) raw->Node().SetParent(parent, false);
  if (wake) raw->WakeTree();
  return raw;
}

void Scene::WakeObject(SceneObject& root) { root.WakeTree(); }

void Scene::QueueStart(Component& c) {
  // The flag keeps a component from being queued twice; RunStarts resets it when it takes the
  // entry.
  if (c._started || c._startQueued) return;
  c._startQueued = true;
  _pendingStart.emplace_back(&c);
}

void Scene::Destroy(SceneObject* object) {
  if (!object || object->_destroyRequested) return;
  // Set at once, so passes that reach the object later in this frame skip it, and so does Find.
  object->_destroyRequested = true;
  _pendingDestroy.emplace_back(object);
  NoteStructureChange();
}

void Scene::Destroy(Component* component) {
  if (!component || component->_removeRequested) return;
  component->_removeRequested = true;
  _pendingRemoval.emplace_back(component);
  NoteStructureChange();
}

std::vector<SceneObject*> Scene::Roots() const {
  std::vector<SceneObject*> roots;
  for (auto& o : _objects)
    if (!o->Node().Parent()) roots.push_back(o.get());
  return roots;
}

SceneObject* Scene::Find(const std::string& path) const {
  auto slash = path.find('/');
  std::string head = path.substr(0, slash);
  for (auto& o : _objects) {
    if (o->Node().Parent() || o->Name() != head || o->_destroyRequested) continue;
    if (slash == std::string::npos) return o.get();
    // For "A/B/C" the root must be named "A" and its node looks up "B/C". Roots may share a name,
    // so a miss here goes on to the next one.
    if (SceneNode* n = o->Node().Find(path.substr(slash + 1))) return &n->Object();
  }
  return nullptr;
}

template <typename Step>
void Scene::RunOn(SceneObject& o, uint8_t frameStep, Step& step) {
  if (!o._activeInHierarchy || o._destroyRequested) return;
  // The size is read anew each turn, since a step may add components to its own object.
  for (size_t k = 0; k < o._components.size(); ++k) {
    Component& c = *o._components[k];
    // One list serves both passes, so the bit decides here: a component with only kUpdateStep (1)
    // is skipped in a fixed pass, as 1 & 2 is 0.
    if ((c._frameSteps & frameStep) && c._enabled && c._started && !c._removeRequested) step(c);
    if (!o._activeInHierarchy) break;
  }
}

template <typename Step>
void Scene::ForEachRunningComponent(uint8_t frameStep, Step step) {
  // Objects and components created during the pass have not started: the pass skips them,
  // so a list made before it serves the whole pass. Only a pass inside another (a step
  // that runs one) finds the list out of date, and walks every object instead.
  if (_steppedStale && _passDepth == 0) {
    _stepped.clear();
    for (auto& o : _objects)
      for (auto& c : o->_components)
        if (c->_frameSteps) {
          _stepped.push_back(o.get());
          break;
        }
    _steppedStale = false;
  }
  // Counts down on every way out, the early return below and exceptions included; a count left
  // above zero would stop _stepped from being rebuilt.
  struct Depth {
    int& d;
    explicit Depth(int& depth) : d(depth) { ++d; }
    ~Depth() { --d; }
  } depth(_passDepth);
  if (_steppedStale) {
    const size_t count = _objects.size();
    // Objects added during the pass lie beyond count; the second test covers a step that shrinks
    // the list.
    for (size_t i = 0; i < count && i < _objects.size(); ++i) RunOn(*_objects[i], frameStep, step);
    return;
  }
  for (size_t i = 0; i < _stepped.size(); ++i) RunOn(*_stepped[i], frameStep, step);
}

void Scene::RunFixedStep(float dt) {
  ForEachRunningComponent(Component::kFixedUpdateStep, [](Component& c) { c.FixedUpdate(); });
  // By index: a step may make a system of its own (a controller's first use).
  for (size_t i = 0; i < _systems.size(); ++i) _systems[i].second->FixedStep(*this, dt);
}

void Scene::RunStarts() {
  // Starts may create objects whose components are started in the same pass.
  while (!_pendingStart.empty()) {
    // The swap lets Start handlers queue more components without disturbing the batch being
    // walked.
    _startBatch.swap(_pendingStart);
    for (auto& ref : _startBatch) {
      Component* c = ref.Get();
      if (!c) continue;
      // Reset before the checks, so a component skipped as disabled or hidden can be queued again.
      c->_startQueued = false;
      if (c->_started || c->_removeRequested || !c->_enabled || !c->_object->ActiveInHierarchy()) continue;
      // Set before the call, so a component that toggles itself off and on inside Start is not
      // queued a second time.
      c->_started = true;
      c->Start();
    }
    _startBatch.clear();
  }
}

void Scene::RunUpdates() {
  ForEachRunningComponent(Component::kUpdateStep, [](Component& c) { c.Update(); });
}

void Scene::NotifyPause(bool paused) {
  for (size_t i = 0; i < _objects.size(); ++i) {
    SceneObject& o = *_objects[i];
    if (!o._activeInHierarchy || o._destroyRequested) continue;
    for (size_t k = 0; k < o._components.size(); ++k) {
      Component& c = *o._components[k];
      // Needs Awake but not Start, so a component still waiting for its Start hears the pause too.
      if (c._awoken && c._enabled && !c._removeRequested) c.OnApplicationPause(paused);
    }
  }
}

// Goes parent first: all of an object's OnDisable calls precede its first OnDestroy, and its
// children follow.
void Scene::CallOnDestroy(SceneObject& o) {
  if (o._activeInHierarchy) {
    for (auto& c : o._components)
      if (c->_awoken && c->_enabled) c->OnDisable();
  }
  for (auto& c : o._components) {
    c->StopAllRoutines();
    if (c->_awoken) c->OnDestroy();
    c->StopAllRoutines();  // OnDestroy may have started one
  }
  for (SceneNode* child : o._node.Children()) CallOnDestroy(child->Object());
}

void Scene::DestroyNow(SceneObject& o) {
  // Callbacks come first, while Refs to the subtree's components still resolve; after the marking
  // below they read as null.
  CallOnDestroy(o);
  // Mark the whole subtree dead so it is swept below.
  std::vector<SceneObject*> stack{&o};
  while (!stack.empty()) {
    SceneObject* cur = stack.back();
    stack.pop_back();
    cur->_destroyRequested = true;
    cur->MarkDestroyed();
    for (auto& c : cur->_components) c->MarkDead();
    for (SceneNode* child : cur->_node.Children()) stack.push_back(&child->Object());
  }
  // A surviving parent must not keep a child node that is about to be freed.
  o._node.DetachFromParent();
}

void Scene::FlushDestroyed() {
  if (!_pendingRemoval.empty()) {
    std::vector<Ref<Component>> removal;
    // Removals queued by the handlers below land in the emptied queue and wait for the next flush,
    // unlike destroyed objects, which are drained in a loop.
    removal.swap(_pendingRemoval);
    for (auto& ref : removal) {
      Component* c = ref.Get();
      if (!c) continue;
      SceneObject& o = *c->_object;
      if (c->_awoken && c->_enabled && o._activeInHierarchy) c->OnDisable();
      c->StopAllRoutines();
      if (c->_awoken) c->OnDestroy();
      c->StopAllRoutines();
      c->MarkDead();
      std::erase_if(o._components, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
      ComponentsChanged();
    }
  }
  if (_pendingDestroy.empty()) return;
  // OnDestroy handlers may destroy more; keep going until the queue is dry.
  while (!_pendingDestroy.empty()) {
    std::vector<Ref<SceneObject>> batch;
    batch.swap(_pendingDestroy);
    for (auto& ref : batch)
      if (SceneObject* o = ref.Get()) DestroyNow(*o);
  }
  std::erase_if(_objects, [](const std::unique_ptr<SceneObject>& p) { return !p->IsAlive(); });
  _stepped.clear();  // holds objects just freed
  ComponentsChanged();
}

// The target must be another scene: the push_back below could otherwise invalidate the iterator
// that is erased after it.
void Scene::HandOverKeptObjects(Scene& target) {
  ComponentsChanged();
  target.ComponentsChanged();
  // Collected first, because moving erases from _objects and would break a loop over it.
  std::vector<SceneObject*> moving;
  for (auto& o : _objects)
    if (!o->_node.Parent() && o->_keepOnLoad && !o->_destroyRequested) moving.push_back(o.get());
  for (SceneObject* root : moving) {
    std::vector<SceneObject*> stack{root};
    while (!stack.empty()) {
      SceneObject* cur = stack.back();
      stack.pop_back();
      // Systems are told while the object still belongs to this scene.
      for (auto& [type, sys] : _systems) sys->OnObjectLeaving(*cur);
      auto it = std::find_if(_objects.begin(), _objects.end(),
                             [cur](const std::unique_ptr<SceneObject>& p) { return p.get() == cur; });
      cur->_scene = &target;
      target._objects.push_back(std::move(*it));
      _objects.erase(it);
      for (auto& c : cur->_components)
        if (c->_startQueued) target._pendingStart.emplace_back(c.get());
      for (SceneNode* child : cur->_node.Children()) stack.push_back(&child->Object());
    }
  }
}

void Scene::Clear() {
  // The size is read anew each turn, so a root created by an OnDestroy handler is torn down as
  // well.
  for (size_t i = 0; i < _objects.size(); ++i) {
    SceneObject& o = *_objects[i];
    if (!o._node.Parent() && o.IsAlive()) DestroyNow(o);
  }
  _pendingDestroy.clear();
  _pendingRemoval.clear();
  _pendingStart.clear();
  _objects.clear();
  // Systems go after the objects, so component destructors can still use them.
  _systems.clear();
  _stepped.clear();  // a pass still walking it (a step that cleared the scene) ends here
  ComponentsChanged();
}

}  // namespace platform
