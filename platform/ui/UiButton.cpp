/*
 * Takes a pointer's press, holds it in _pressed and invokes the listeners on a valid release.
 * Changes to _pressed or _interactable are followed by RefreshLook, which tints the target image.
 * Both pointer handlers return true whatever the outcome, so the event counts as consumed.
 */
#include "platform/ui/UiButton.h"

#include "platform/audio/Audio.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UiRect.h"

namespace platform {

POISE_COMPONENT(UiButton);

void UiButton::Awake() {
  if (!TargetImage) TargetImage = GetComponent<UiImage>();
  RefreshLook();
}

void UiButton::SetInteractable(bool v) {
  _interactable = v;
  if (!v) _pressed = false;
  RefreshLook();
}

void UiButton::RefreshLook() {
  if (UiImage* img = TargetImage.Get())
    img->Tint = !_interactable ? DisabledColor : (_pressed ? PressedColor : NormalColor);
}

bool UiButton::OnPointerDown(const PointerEvent&) {
  if (!_interactable) return true;  // a disabled button still swallows the press
  _pressed = true;
  RefreshLook();
  return true;
}

bool UiButton::OnPointerUp(const PointerEvent& e) {
  // Read before it is cleared: a release without a press of this button must not click.
  bool wasPressed = _pressed;
  _pressed = false;
  RefreshLook();
  if (!wasPressed || !_interactable || e.kind == PointerEvent::Kind::Cancel) return true;
  // A release outside the button cancels the click.
  if (UiRect* r = GetComponent<UiRect>(); r && !r->ContainsScreenPoint(e.position)) return true;
  GetRun().GetAudio().Tap();
  _onClick.Invoke();
  return true;
}

// Goes straight to the listeners, without the tap sound, the pressed look or a position check.
void UiButton::SimulateClick() {
  if (!_interactable || !IsActiveAndEnabled()) return;
  _onClick.Invoke();
}

void UiButton::OnDisable() {
  _pressed = false;
  RefreshLook();
}

}  // namespace platform
