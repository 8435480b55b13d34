#pragma once
// Behaviour attached to a SceneObject. The engine calls the virtual steps in this order:
// Awake (once, when the object is first shown), OnEnable, Start (before the first Update),
// then Update every frame and FixedUpdate every fixed step; OnDisable when hidden,
// OnDestroy at the end of the frame in which the object was destroyed.
#include <cstdint>
#include <vector>

#include "platform/routine/Routine.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

namespace platform {

struct Contact;
struct PointerEvent;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  SceneObject& GetObject() const { return *_object; }
  SceneNode& Node() const { return _object->Node(); }
  Scene& GetScene() const { return _object->GetScene(); }

  // A disabled component gets no Update or FixedUpdate; its routines go on.
  bool Enabled() const { return _enabled; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const { return _enabled && _object->ActiveInHierarchy(); }

  // Runs the routine's first step inside this call. Refused (empty handle, error line)
  // while the object is hidden or being destroyed.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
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

 private:
  friend class SceneObject;
  friend class Scene;
  friend class RoutineScheduler;
  SceneObject* _object = nullptr;
  bool _enabled = true;
  bool _awoken = false;
  bool _started = false;
  bool _startQueued = false;
  bool _removeRequested = false;
  std::vector<RoutineHandle> _routines;
};

}  // namespace platform
