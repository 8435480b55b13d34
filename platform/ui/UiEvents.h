#pragma once
// Pointer events for the UI: hit-testing in drawing order (the element drawn last is hit
// first) and dispatch to the components of the element hit. A press goes to the first
// object, from the element hit up through its ancestors, that has a component consuming
// it (OnPointerDown returning true); drags and the release go to that same object, even
// when the pointer has left it, for as long as it stays shown.
#include <map>
#include <vector>

#include "platform/math/Vec.h"
#include "platform/scene/Ref.h"
#include "platform/ui/PointerEvent.h"
#include "platform/ui/UiLayout.h"

namespace platform {

class UiEvents {
 public:
  // The topmost shown element under p that takes pointers (an image that is a raycast
  // target, or a button), or null.
  static SceneObject* HitTest(const std::vector<UiElement>& order, Vec2 p);

  void PointerDown(const std::vector<UiElement>& order, int pointerId, Vec2 position);
  void PointerDrag(int pointerId, Vec2 position, Vec2 delta);
  void PointerUp(int pointerId, Vec2 position);
  // Ends the press without its action: the pressed object hears OnPointerUp with kind Cancel.
  void PointerCancel(int pointerId, Vec2 position);
  // The object that holds a pointer's press, or null.
  SceneObject* PressedObject(int pointerId) const;
  void Clear() { _pressed.clear(); }

 private:
  // Calls the handler on every live component of o; true when any consumed the event.
  static bool Send(SceneObject& o, const PointerEvent& e);
  void EndPress(int pointerId, const PointerEvent& e);
  std::map<int, Ref<SceneObject>> _pressed;
};

}  // namespace platform
