#pragma once
// One handle of an object HUD, the centre or the turn handle: it takes the pointer's
// press, drag and release on its element and forwards each, with the pointer's screen
// position in pixels, to the callbacks its HUD wired. While pressed it shows its pressed
// look: the face takes the pressed colour and the pressed object (a halo) shows.
#include <functional>

#include "platform/math/Color.h"
#include "platform/math/Vec.h"
#include "platform/resources/Fields.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/PointerEvent.h"
#include "platform/ui/UiImage.h"

class BObjHUDHandle : public platform::Component {
 public:
  using PointCallback = std::function<void(BObjHUDHandle*, platform::Vec2)>;

  static void Describe(platform::Fields<BObjHUDHandle>& f) {
    f.Field("IMG_Face", &BObjHUDHandle::IMG_Face)
        .Field("OBJ_Pressed", &BObjHUDHandle::OBJ_Pressed)
        .Private("_colorIdle", &BObjHUDHandle::_colorIdle)
        .Private("_colorPressed", &BObjHUDHandle::_colorPressed);
  }

  // Stores the three callbacks (each may be empty), replacing earlier ones.
  void Init(PointCallback onDown, PointCallback onUp, PointCallback onDrag);

  // The UI's pointer notifications; every one is taken, so a press never falls through
  // to what lies under the handle.
  bool OnPointerDown(const platform::PointerEvent& e) override;
  bool OnPointerUp(const platform::PointerEvent& e) override;
  bool OnPointerDrag(const platform::PointerEvent& e) override;

  bool IsPressed() const { return _isPressed; }
  // The pointer of the event being forwarded (the last one seen).
  int PointerId() const { return _pointerId; }

  void Awake() override;
  // Hidden while pressed: the release will never come, so the look goes back to idle.
  void OnDisable() override;

  platform::Ref<platform::UiImage> IMG_Face;
  platform::Ref<platform::SceneObject> OBJ_Pressed;

 private:
  void ShowPressed(bool pressed);

  platform::Color _colorIdle = platform::Color::White();
  platform::Color _colorPressed = platform::Color::White();
  PointCallback _onDown, _onUp, _onDrag;
  bool _isPressed = false;
  int _pointerId = 0;
};
