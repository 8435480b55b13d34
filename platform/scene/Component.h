#pragma once
// Behaviour attached to a SceneObject. The engine calls the virtual steps in this order:
// Awake (once, when the object is first shown), OnEnable, Start (before the first Update),
// then Update every frame and FixedUpdate every fixed step; OnDisable when hidden,
// OnDestroy at the end of the frame in which the object was destroyed.
#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/routine/Routine.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

namespace platform {

class Engine;
class RunState;
struct Contact;
struct PointerEvent;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  SceneObject& GetObject() const { return *_object; }
  SceneNode& Node() const { return _object->Node(); }
  Scene& GetScene() const { return _object->GetScene(); }
  // The engine that runs this component's scene; GetRun() is the same engine for the
  // rooms below the frame loop (see RunState.h).
  Engine& GetEngine() const;
  RunState& GetRun() const;

  // A disabled component gets no Update or FixedUpdate; its routines go on.
  bool Enabled() const { return _enabled; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const { return _enabled && _object->ActiveInHierarchy(); }

  // Runs the routine's first step inside this call, under the routines of the engine that
  // runs the scene. Refused (empty handle, error line) while the object is hidden or being
  // destroyed.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  bool IsRoutineRunning(RoutineHandle handle) const;
  void StopAllRoutines();

  template <typename T>
  T* GetComponent() const { return _object->GetComponent<T>(); }
  template <typename T>
  T* GetComponentInChildren(bool includeHidden = false) const {
    return _object->GetComponentInChildren<T>(includeHidden);
  }
  template <typename T>
  T* GetComponentInParent(bool includeHidden = false) const {
    return _object->GetComponentInParent<T>(includeHidden);
  }

  // Lifecycle and events, called by the engine.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnContactBegin(const Contact&) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  // Pointer events on UI elements; return true to consume the event. OnPointerUp also hears
  // a cancelled press (kind Cancel): the press ends without its action.
  virtual bool OnPointerDown(const PointerEvent&) { return false; }
  virtual bool OnPointerUp(const PointerEvent&) { return false; }
  virtual bool OnPointerDrag(const PointerEvent&) { return false; }

  // Engine internals.
  bool HasStarted() const { return _started; }
  bool IsRemovalRequested() const { return _removeRequested; }

  // The per-frame steps a component's class overrides, so that the scene's passes call
  // only those. A component made without its class known (a bare AddComponent of a
  // pointer) counts as overriding both and is called for both, as before.
  enum FrameStep : uint8_t { kUpdateStep = 1, kFixedUpdateStep = 2 };
  template <typename T>
  static constexpr uint8_t FrameStepsOf() {
    // &T::Update names Component::Update unless T, or a class between, overrides it. A
    // name that cannot be taken (hidden, overloaded) counts as an override.
    bool update = true, fixedUpdate = true;
    if constexpr (requires { &T::Update; }) update = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
    if constexpr (requires { &T::FixedUpdate; })
      fixedUpdate = !std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
    return static_cast<uint8_t>((update ? kUpdateStep : 0) | (fixedUpdate ? kFixedUpdateStep : 0));
  }
  uint8_t FrameSteps() const { return _frameSteps; }
  void SetFrameSteps(uint8_t steps) { _frameSteps = steps; }

 private:
  friend class SceneObject;
  friend class Scene;
  friend class RoutineScheduler;
  SceneObject* _object = nullptr;
  uint8_t _frameSteps = kUpdateStep | kFixedUpdateStep;
  bool _enabled = true;
  bool _awoken = false;
  bool _started = false;
  bool _startQueued = false;
  bool _removeRequested = false;
  std::vector<RoutineHandle> _routines;
};

}  // namespace platform
