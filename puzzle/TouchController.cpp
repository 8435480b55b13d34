/*
 * Moves the held puzzle piece to the point under the first touch. StartHandling only stores the
 * piece and its handle type; the work happens later, when FixedUpdate on the helper component
 * calls UpdateStuff, which hands a translate drag to TranslateStuff. Of has to have made that
 * component first, since without it no step runs. A missing piece, touch, camera or ray hit ends
 * the step and leaves the piece where it was.
 */
#include "puzzle/TouchController.h"

#include "platform/camera/Camera.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Layers.h"
#include "puzzle/Stuff.h"
#include "util/ObjectUtil.h"

void TouchController::_Comp::FixedUpdate() {
  // Only the scene's current step moves anything.
  TouchController* tc = GetScene().FindSystem<TouchController>();
  if (tc && tc->_comp == this) tc->UpdateStuff();
}

TouchController* TouchController::Of(platform::Scene& scene) {
  TouchController& tc = scene.System<TouchController>();
  if (tc._comp) return &tc;
  _Comp* comp = Quarvendo::Util::ObjectUtil::CreateWithComponent<_Comp>(
      scene, kObjectName, "[TouchController.Of] 터치 컨트롤러 SceneObject 생성에 실패했습니다.",
      "[TouchController.Of] 터치 컨트롤러 컴포넌트 생성에 실패했습니다.");
  if (!comp) return nullptr;
  // A controller whose step went may still name what it held: start afresh.
  tc._handlingStuff.Reset();
  tc._handleType = EStuffHandleType::Translate;
  tc._comp = comp;
  // One bit per layer: index 8 gives 1 << 8 = 256. The & 31 keeps the shift count between 0 and 31
  // whatever index comes back.
  tc._pickingLayerMask = 1 << (platform::Layers::NameToIndex("PickingPlane") & 31);
  return &tc;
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
  if (!hit) return;
  float z = stuff->Node().Position().z;
  platform::PhysicsBody* body = stuff->RigidBody();
  platform::SceneNode& bodyNode = body ? body->Node() : stuff->Node();
  // Only x and y follow the hit: a hit at (2, 3, 10) with the piece at depth -1 gives (2, 3, -1).
  bodyNode.SetPosition({hit->point.x, hit->point.y, z});
}
