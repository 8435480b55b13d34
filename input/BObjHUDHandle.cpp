/*
 * Each pointer event records its pointer id first, then a press or release switches the look, and
 * only then does the wired callback run. A callback that asks IsPressed or PointerId therefore
 * gets the state of the event it is handling. An unwired callback is skipped, yet the event is
 * still taken.
 */
#include "input/BObjHUDHandle.h"

POISE_COMPONENT(BObjHUDHandle);

void BObjHUDHandle::Awake() { ShowPressed(false); }

void BObjHUDHandle::Init(PointCallback onDown, PointCallback onUp, PointCallback onDrag) {
  _onDown = std::move(onDown);
  _onUp = std::move(onUp);
  _onDrag = std::move(onDrag);
}

void BObjHUDHandle::ShowPressed(bool pressed) {
  _isPressed = pressed;
  if (platform::UiImage* face = IMG_Face.Get()) face->Tint = pressed ? _colorPressed : _colorIdle;
  if (platform::SceneObject* halo = OBJ_Pressed.Get()) halo->SetActive(pressed);
}

bool BObjHUDHandle::OnPointerDown(const platform::PointerEvent& e) {
  _pointerId = e.pointerId;
  ShowPressed(true);
  // Copies: a callback may rewire this handle.
  if (PointCallback cb = _onDown) cb(this, e.position);
  return true;
}

bool BObjHUDHandle::OnPointerUp(const platform::PointerEvent& e) {
  _pointerId = e.pointerId;
  ShowPressed(false);
  if (PointCallback cb = _onUp) cb(this, e.position);
  return true;
}

bool BObjHUDHandle::OnPointerDrag(const platform::PointerEvent& e) {
  _pointerId = e.pointerId;
  if (PointCallback cb = _onDrag) cb(this, e.position);
  return true;
}

// Resets flag and look only; the release callback does not run.
void BObjHUDHandle::OnDisable() { ShowPressed(false); }
