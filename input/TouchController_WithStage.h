#pragma once
// Moves the balancing object whose HUD centre handle is held: every fixed step a ray from
// the main camera through the first touch is cast against the picking plane (layer
// "PickingPlane", within 100 units, nearest hit) and the object's main model goes to the
// hit point, keeping its own depth. Between steps nothing moves.
//
// A process-wide singleton created on first use. Its scene object belongs to the scene
// that was running then; once that scene is gone the next access makes a new one in the
// running scene, so the controller never stands without a step.
#include "platform/resources/Fields.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class BalancingObject;

class TouchController_WithStage {
 public:
  class _Comp : public platform::Component {
   public:
    static void Describe(platform::Fields<_Comp>&) {}
    void Init(TouchController_WithStage* owner) { _owner = owner; }
    void FixedUpdate() override;

   private:
    TouchController_WithStage* _owner = nullptr;
  };

  static constexpr const char* kObjectName = "[Touch Controller With Stage]";
  static constexpr float kMaxRayDistance = 100;
  // The pointer of a hold started without one (any pointer may end it).
  static constexpr int kAnyPointer = -1;

  // The controller, or null (with an error line) when its object or component could not
  // be made; the next access tries again.
  static TouchController_WithStage* Instance();
  // The controller if it exists and still has its step, without making one (for code
  // that runs while objects are being hidden or torn down).
  static TouchController_WithStage* Current() { return _instance && _instance->_comp ? _instance : nullptr; }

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
  TouchController_WithStage() = default;

  static inline TouchController_WithStage* _instance = nullptr;
  platform::Ref<_Comp> _comp;
  int _pickingLayerMask = 0;
  platform::Ref<BalancingObject> _balancingObject;
  int _holdingPointer = kAnyPointer;
};
