#include "input/TouchController_WithStage.h"

#include <cmath>

#include "objects/BalancingObject.h"
#include "platform/camera/Camera.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Layers.h"
#include "util/ObjectUtil.h"

namespace {
bool Finite(platform::Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

void TouchController_WithStage::_Comp::FixedUpdate() {
  // Only the scene's current step moves anything.
  TouchController_WithStage* tc = GetScene().FindSystem<TouchController_WithStage>();
  if (tc && tc->_comp == this) tc->UpdateStuff();
}

TouchController_WithStage* TouchController_WithStage::Of(platform::Scene& scene) {
  TouchController_WithStage& tc = scene.System<TouchController_WithStage>();
  if (tc._comp) return &tc;
  _Comp* comp = Quarvendo::Util::ObjectUtil::CreateWithComponent<_Comp>(
      scene, kObjectName, "[TouchController_WithStage.Of] 터치 컨트롤러 SceneObject 생성에 실패했습니다.",
      "[TouchController_WithStage.Of] 터치 컨트롤러 컴포넌트 생성에 실패했습니다.");
  if (!comp) return nullptr;
  // A controller whose step went may still name what it held: start afresh.
  tc.StopHandling();
  tc._comp = comp;
  tc._pickingLayerMask = 1 << (platform::Layers::NameToIndex("PickingPlane") & 31);
  return &tc;
}

TouchController_WithStage* TouchController_WithStage::Current(const platform::Scene& scene) {
  TouchController_WithStage* tc = scene.FindSystem<TouchController_WithStage>();
  return tc && tc->_comp ? tc : nullptr;
}

void TouchController_WithStage::StartHandling(BalancingObject* bObj, int pointerId) {
  _balancingObject = bObj;
  _holdingPointer = pointerId;
}

void TouchController_WithStage::StopHandling() {
  _balancingObject.Reset();
  _holdingPointer = kAnyPointer;
}

bool TouchController_WithStage::HeldByOther(int pointerId) const {
  if (!_balancingObject || _holdingPointer == kAnyPointer || _holdingPointer == pointerId) return false;
  // A hold whose finger is gone without its release (a lost window) holds nobody back.
  for (const platform::Touch& t : platform::Input::Touches())
    if (t.fingerId == _holdingPointer && t.phase != platform::TouchPhase::Ended &&
        t.phase != platform::TouchPhase::Canceled)
      return true;
  return false;
}

void TouchController_WithStage::UpdateStuff() {
  BalancingObject* object = _balancingObject.Get();
  if (!object || object->GetObject().IsDestroyRequested()) return;
  if (platform::Input::TouchCount() == 0) return;
  // The oldest touch, whichever finger it is and whatever its phase.
  const platform::Touch& touch = platform::Input::Touches()[0];
  platform::Camera* camera = platform::Camera::Main();
  if (!camera || !std::isfinite(touch.position.x) || !std::isfinite(touch.position.y)) return;
  platform::Ray ray = camera->ScreenPointToRay({touch.position.x, touch.position.y, 0});
  auto hit = object->GetScene().System<platform::PhysicsWorld>().Raycast(ray, kMaxRayDistance, _pickingLayerMask);
  if (!hit || !Finite(hit->point)) return;
  // Straight to the hit point: no offset for where on the handle the finger went down.
  float z = object->MainModelPosition().z;
  object->SetMainModelPosition({hit->point.x, hit->point.y, z});
}
