/*
 * Remembers the piece whose handle is pressed and, in each fixed step, moves its body to the point
 * under the first touch. StartHandling only records the piece and the handle type; the work starts
 * from the component's FixedUpdate, which runs UpdateStuff and, for the move handle,
 * TranslateStuff. Instance creates that component and clears the handling state whenever it has to
 * make a new one.
 */
#include "puzzle/TouchController.h"

#include "platform/app/Engine.h"
#include "platform/camera/Camera.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Layers.h"
#include "puzzle/Stuff.h"

void TouchController::_Comp::FixedUpdate() {
  if (_owner) _owner->UpdateStuff();
}

TouchController* TouchController::Instance() {
  // The controller outlives scenes; its component does not.
  if (_instance && _instance->_comp) return _instance;
  platform::Engine* engine = platform::Engine::Current();
  platform::SceneObject* object = engine ? engine->ActiveScene().CreateObject(kObjectName) : nullptr;
  if (!object) {
    platform::Log::Error("[TouchController.Instance] 터치 컨트롤러 SceneObject 생성에 실패했습니다.");
    return nullptr;
  }
  // A controller whose scene went keeps what it was handling, as a new one would not:
  // start it afresh.
  static TouchController kept;  // never released, like every process-wide singleton
  kept = TouchController();
  _instance = &kept;
  _Comp* comp = object->AddComponent<_Comp>();
  if (!comp) {
    platform::Log::Error("[TouchController.Instance] 터치 컨트롤러 컴포넌트 생성에 실패했습니다.");
    // Removing the object keeps failed attempts from piling up in the scene, since the next access
    // creates another.
    engine->ActiveScene().Destroy(object);
    _instance = nullptr;
    return nullptr;
  }
  _instance->_comp = comp;
  comp->Init(_instance);
  // The mask holds one bit, the layer's: index 8 gives 256. The `& 31` keeps the shift within the
  // width of an int.
  _instance->_pickingLayerMask = 1 << (platform::Layers::NameToIndex("PickingPlane") & 31);
  return _instance;
}

void TouchController::StartHandling(Stuff* stuff, EStuffHandleType type) {
  _handlingStuff = stuff;
  _handleType = type;
}

void TouchController::UpdateStuff() {
  Stuff* stuff = _handlingStuff.Get();
  if (!stuff || stuff->GetObject().IsDestroyRequested()) return;
  if (platform::Input::TouchCount() == 0) return;
  const platform::Touch& touch = platform::Input::Touches()[0];
  if (_handleType != EStuffHandleType::Translate) return;
  TranslateStuff(touch);
}

void TouchController::TranslateStuff(const platform::Touch& touch) {
  Stuff* stuff = _handlingStuff.Get();
  platform::Camera* camera = platform::Camera::Main();
  if (!stuff || !camera) return;
  platform::Ray ray = camera->ScreenPointToRay({touch.position.x, touch.position.y, 0});
  platform::Scene& scene = stuff->GetScene();
  auto hit = scene.System<platform::PhysicsWorld>().Raycast(ray, kMaxRayDistance, _pickingLayerMask);
  // A ray that misses the plane leaves the piece where it was for this step.
  if (!hit) return;
  // Depth comes from the piece's own node even when the body sits on another: a hit at (2, 3) with
  // the piece at depth 5 puts the body at (2, 3, 5).
  float z = stuff->Node().Position().z;
  platform::PhysicsBody* body = stuff->RigidBody();
  platform::SceneNode& bodyNode = body ? body->Node() : stuff->Node();
  bodyNode.SetPosition({hit->point.x, hit->point.y, z});
}
