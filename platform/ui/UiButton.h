#pragma once
// A clickable element: a press and release inside its rectangle invokes the click
// listeners, unless the button is not interactable. The target image shows the normal or
// the disabled colour.
#include "platform/core/EventList.h"
#include "platform/math/Color.h"
#include "platform/resources/Fields.h"
#include "platform/scene/Component.h"
#include "platform/ui/PointerEvent.h"
#include "platform/ui/UiImage.h"

namespace platform {

class UiButton : public Component {
 public:
  platform::Color NormalColor = platform::Color::White();
  platform::Color PressedColor{0.8f, 0.8f, 0.8f, 1};
  platform::Color DisabledColor{0.55f, 0.55f, 0.55f, 0.6f};
  Ref<UiImage> TargetImage;

  static void Describe(Fields<UiButton>& f) {
    f.Field("Interactable", &UiButton::_interactable)
        .Field("NormalColor", &UiButton::NormalColor)
        .Field("PressedColor", &UiButton::PressedColor)
        .Field("DisabledColor", &UiButton::DisabledColor)
        .Field("TargetImage", &UiButton::TargetImage);
  }

  EventList& OnClick() { return _onClick; }
  bool Interactable() const { return _interactable; }
  void SetInteractable(bool v);
  bool IsPressed() const { return _pressed; }
  // Presses and releases at once, as a finger would (tests and the autoplay bot).
  void SimulateClick();

  void Awake() override;
  bool OnPointerDown(const PointerEvent& e) override;
  bool OnPointerUp(const PointerEvent& e) override;
  void OnDisable() override;

 private:
  void RefreshLook();
  EventList _onClick;
  bool _interactable = true;
  bool _pressed = false;
};

}  // namespace platform
