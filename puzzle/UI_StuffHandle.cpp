/*
 * Hands pointer events on a handle to the callbacks given to Init, adding the handle itself so
 * that one receiver can serve several handles. Init has to come first, since it finds the
 * rectangle and stores the callbacks.
 */
#include "puzzle/UI_StuffHandle.h"

#include "puzzle/Stuff.h"

POISE_COMPONENT(UI_StuffHandle);

void UI_StuffHandle::Init(Stuff* stuff, platform::Vec2 beginPos, PointCallback onDownPoint, PointCallback onUpPoint,
                          PointCallback onDrag) {
  // Looked up before SetAnchoredPosition below, which does nothing while the rectangle is unknown.
  _selfRtf = GetComponent<platform::UiRect>();
  _onDownPoint = std::move(onDownPoint);
  _onUpPoint = std::move(onUpPoint);
  _onDrag = std::move(onDrag);
  _stuff = stuff;
  SetAnchoredPosition(beginPos);
}

platform::Vec2 UI_StuffHandle::AnchoredPosition() const {
  platform::UiRect* r = _selfRtf.Get();
  return r ? r->AnchoredPosition : platform::Vec2{};
}

void UI_StuffHandle::SetAnchoredPosition(platform::Vec2 p) {
  if (platform::UiRect* r = _selfRtf.Get()) r->AnchoredPosition = p;
}

bool UI_StuffHandle::OnPointerDown(const platform::PointerEvent& e) {
  // Flag and tint change before the callback, so the receiver already sees the handle as pressed.
  _isPointerDown = true;
  if (IMG_Handle) IMG_Handle->Tint = _colorSelected;
  if (_onDownPoint) _onDownPoint(this, e.position);
  return true;
}

bool UI_StuffHandle::OnPointerUp(const platform::PointerEvent& e) {
  _isPointerDown = false;
  if (IMG_Handle) IMG_Handle->Tint = _colorUnselect;
  if (_onUpPoint) _onUpPoint(this, e.position);
  return true;
}

bool UI_StuffHandle::OnPointerDrag(const platform::PointerEvent& e) {
  if (_onDrag) _onDrag(this, e.position);
  return true;
}
