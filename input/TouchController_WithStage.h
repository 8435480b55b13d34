#pragma once
// Moves the balancing object whose HUD centre handle is held: every fixed step a ray from
// the main camera through the first touch is cast against the picking plane (layer
// "PickingPlane", within 100 units, nearest hit) and the object's main model goes to the
// hit point, keeping its own depth. Between steps nothing moves.
//
// One per scene, made on first use: the scene holds it (a scene system) and its step is a
// component on an object of that scene. Once that object is gone the next access makes a
// new one, so the controller never stands without a step.
#include "platform/resources/Fields.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Scene.h"

class BalancingObject;

class TouchController_WithStage : public platform::SceneSystem {
 public:
  class _Comp : public platform::Component {
   public:
    static void Describe(platform::Fields<_Comp>&) {}
    void FixedUpdate() override;
  };

  static constexpr const char* kObjectName = "[Touch Controller With Stage]";
  static constexpr float kMaxRayDistance = 100;
  // The pointer of a hold started without one (any pointer may end it).
  static constexpr int kAnyPointer = -1;

  // Made by the scene (Scene::System); reach it through Of.
  explicit TouchController_WithStage(platform::Scene&) {}

  // The controller of `scene`, or null (with an error line) when its object or component
  // could not be made; the next access tries again.
  static TouchController_WithStage* Of(platform::Scene& scene);
  // The controller of `scene` if it exists and still has its step, without making one (for
  // code that runs while objects are being hidden or torn down).
  static TouchController_WithStage* Current(const platform::Scene& scene);

  // Replaces any object held. `pointerId` is the pointer that pressed the handle: while it
  // holds, another pointer's press or release leaves the hold alone (see HeldByOther).
  void StartHandling(BalancingObject* bObj, int pointerId = kAnyPointer);
  void StopHandling();

  BalancingObject* HandlingObject() const { return _balancingObject.Get(); }
  int HoldingPointer() const { return _holdingPointer; }
  // Whether a live object is held by a pointer other than `pointerId` that is still down.
  bool HeldByOther(int pointerId) const;
  int PickingLayerMask() const { return _pickingLayerMask; }

  // The per-step move; the component calls it every fixed step.
  void UpdateStuff();

 private:
  platform::Ref<_Comp> _comp;
  int _pickingLayerMask = 0;
  platform::Ref<BalancingObject> _balancingObject;
  int _holdingPointer = kAnyPointer;
};
