#pragma once
// Moves the piece whose move handle is held: every fixed step a ray from the main camera
// through the first touch is cast against the picking plane (layer "PickingPlane", within
// 100 units) and the piece's body node goes where it hits, keeping the depth of the
// piece's own node. Turning handles register their piece too, but move nothing.
//
// One per scene, made on first use: the scene holds it (a scene system) and its step is a
// component on an object of that scene; once that object is gone the next access makes a
// new one.
#include "platform/input/Input.h"
#include "platform/resources/Fields.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Scene.h"
#include "puzzle/EStuffPhysicState.h"

class Stuff;

class TouchController : public platform::SceneSystem {
 public:
  class _Comp : public platform::Component {
   public:
    static void Describe(platform::Fields<_Comp>&) {}
    void FixedUpdate() override;
  };

  static constexpr const char* kObjectName = "[Touch Controller]";
  static constexpr float kMaxRayDistance = 100;

  // Made by the scene (Scene::System); reach it through Of.
  explicit TouchController(platform::Scene&) {}

  // The controller of `scene`, or null (with an error line) when its object or component
  // could not be made; the next access tries again.
  static TouchController* Of(platform::Scene& scene);

  void StartHandling(Stuff* stuff, EStuffHandleType type);
  // Forgets the piece; the handle type keeps its value.
  void StopHandling() { _handlingStuff.Reset(); }

  Stuff* HandlingStuff() const { return _handlingStuff.Get(); }
  EStuffHandleType HandleType() const { return _handleType; }
  int PickingLayerMask() const { return _pickingLayerMask; }

 private:
  void UpdateStuff();
  void TranslateStuff(const platform::Touch& touch);

  platform::Ref<_Comp> _comp;
  platform::Ref<Stuff> _handlingStuff;
  EStuffHandleType _handleType = EStuffHandleType::Translate;
  int _pickingLayerMask = 0;
};
