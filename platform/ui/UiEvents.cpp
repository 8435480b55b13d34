/*
 * Remembers which object holds each pointer's press and routes that pointer's later events by this
 * map, not by a new hit-test. PointerDown fills the entry once the walk up from the hit element
 * has found a holder; PointerUp and PointerCancel both go through EndPress, which removes it. A
 * drag or release without an entry is dropped. Pointers are independent, so two fingers can hold
 * two objects or share one.
 */
#include "platform/ui/UiEvents.h"

#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"

namespace platform {

namespace {
bool TakesPointers(const SceneObject& o) {
  // Interactable is not asked here, so an enabled button that is greyed out still covers whatever
  // lies beneath it.
  if (auto* b = o.GetComponent<UiButton>(); b && b->Enabled()) return true;
  auto* img = o.GetComponent<UiImage>();
  return img && img->Enabled() && img->RaycastTarget;
}
}  // namespace

SceneObject* UiEvents::HitTest(const std::vector<UiElement>& order, Vec2 p) {
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    SceneObject* o = it->object;
    if (!o->ActiveInHierarchy() || o->IsDestroyRequested() || !it->rect) continue;
    if (!TakesPointers(*o)) continue;
    if (it->rect->ContainsScreenPoint(p)) return o;
  }
  return nullptr;
}

bool UiEvents::Send(SceneObject& o, const PointerEvent& e) {
  bool consumed = false;
  // Handlers may add components or hide the object; re-check on every step.
  for (size_t i = 0; i < o.Components().size(); ++i) {
    if (!o.ActiveInHierarchy() || o.IsDestroyRequested()) break;
    // Fetched by index on each step, because a handler that adds a component can move the list's
    // storage.
    Component* c = o.Components()[i].get();
    if (!c->Enabled() || c->IsRemovalRequested()) continue;
    bool r = false;
    switch (e.kind) {
      case PointerEvent::Kind::Down: r = c->OnPointerDown(e); break;
      case PointerEvent::Kind::Up:
      case PointerEvent::Kind::Cancel: r = c->OnPointerUp(e); break;
      case PointerEvent::Kind::Drag: r = c->OnPointerDrag(e); break;
    }
    // No early exit: the remaining components hear the event too, and the result matters only to
    // PointerDown, which stops its walk on it.
    consumed = consumed || r;
  }
  return consumed;
}

void UiEvents::PointerDown(const std::vector<UiElement>& order, int pointerId, Vec2 position) {
  // A second press of the same pointer without a release ends the first one.
  if (_pressed.count(pointerId)) PointerUp(pointerId, position);
  SceneObject* hit = HitTest(order, position);
  if (!hit) return;
  PointerEvent e{PointerEvent::Kind::Down, position, {}, pointerId};
  Ref<SceneObject> hitRef(hit);
  SceneObject* target = nullptr;
  for (SceneNode* n = &hit->Node(); n; n = n->Parent()) {
    SceneObject& o = n->Object();
    if (!o.ActiveInHierarchy() || o.IsDestroyRequested()) break;
    if (Send(o, e)) {
      target = &o;
      break;
    }
  }
  // Nobody consumed the press, so the hit element holds it and still gets the drags and the
  // release, unless a handler has destroyed it meanwhile.
  if (!target) target = hitRef.Get();
  if (target) _pressed[pointerId] = Ref<SceneObject>(target);
}

void UiEvents::PointerDrag(int pointerId, Vec2 position, Vec2 delta) {
  auto it = _pressed.find(pointerId);
  if (it == _pressed.end()) return;
  SceneObject* o = it->second.Get();
  // The entry stays while the object is hidden, so drags resume if it is shown again before the
  // release.
  if (!o || !o->ActiveInHierarchy()) return;
  Send(*o, {PointerEvent::Kind::Drag, position, delta, pointerId});
}

void UiEvents::PointerUp(int pointerId, Vec2 position) {
  EndPress(pointerId, {PointerEvent::Kind::Up, position, {}, pointerId});
}

void UiEvents::PointerCancel(int pointerId, Vec2 position) {
  EndPress(pointerId, {PointerEvent::Kind::Cancel, position, {}, pointerId});
}

void UiEvents::EndPress(int pointerId, const PointerEvent& e) {
  auto it = _pressed.find(pointerId);
  if (it == _pressed.end()) return;
  Ref<SceneObject> ref = it->second;
  // Erased before the handlers run, so one that starts a new press with this pointer id does not
  // have its entry removed afterwards.
  _pressed.erase(it);
  SceneObject* o = ref.Get();
  if (!o || !o->ActiveInHierarchy()) return;
  Send(*o, e);
}

SceneObject* UiEvents::PressedObject(int pointerId) const {
  auto it = _pressed.find(pointerId);
  return it == _pressed.end() ? nullptr : it->second.Get();
}

}  // namespace platform
