#pragma once
// The on-screen handles of one balancing object: a UI element whose origin sits on the
// object's main model on screen and turns with it, carrying the centre handle (hold it and
// the stage touch controller moves the object with the finger) and the turn handle on its
// line (drag it and the object turns about Z towards the finger). Only the HUD touched
// last shows its turn handle; the stage switches them.
//
// The HUD's rectangle is anchored at the bottom-left corner of its canvas, so its anchored
// position is a screen point divided by the canvas scale (pixels per canvas unit), which is
// taken once at Init. Each Init also makes both handles at least a finger wide on this
// screen (see MinTouchTargetPixels), moving the turn handle out along its line when the two
// would overlap. The HUD does not own its object; one whose object is gone does nothing.
#include <functional>
#include <optional>

#include "input/BObjHUDHandle.h"
#include "platform/core/Screen.h"
#include "platform/math/Vec.h"
#include "platform/resources/Fields.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"
#include "util/HandleLayout.h"

class BalancingObject;

class BObjHUD : public platform::Component {
 public:
  using TouchedCallback = std::function<void(BObjHUD*)>;

  // A finger's width: 9 mm where the display tells its density, else 48 pixels (a finger
  // at a nominal 160 dpi).
  static constexpr float kTouchTargetMillimetres = 9;
  static constexpr float kFallbackTouchTargetPixels = 48;

  static void Describe(platform::Fields<BObjHUD>& f) {
    f.Private("_center", &BObjHUD::_center)
        .Private("_rotationZ", &BObjHUD::_rotationZ)
        .Private("_line", &BObjHUD::_line)
        .Private("_lastScore", &BObjHUD::_lastScore);
  }

  // Binds the HUD to `balancingObject`, places it, wires its handles and hides the turn
  // handle. `onTouched` is told when the centre handle is pressed.
  void Init(BalancingObject* balancingObject, TouchedCallback onTouched);
  // Shows or hides the turn handle and its line together.
  void VisibleRotationHUD(bool visible);
  // Forgets the canvas and the object (and lets go of the object if it is being held).
  void Release();

  // The desktop's controls, through what the handles do: turns the object (and the HUD with
  // it) by `degrees` counter-clockwise, as the turn handle would, and moves it by `delta`
  // in the stage plane, as the centre handle's controller places it.
  void TurnBy(float degrees);
  void NudgeBy(platform::Vec2 delta);

  // The smallest side of a handle, in screen pixels, for the current display.
  static float MinTouchTargetPixels(const platform::Screen& screen);

  // Where the handles stand, as the stage lays them out among the other HUDs (in screen
  // pixels; see util/HandleLayout.h). The centre handle's radius, at most the fitted one;
  // the turn handle's place round the object (the turn then takes the finger's angle less
  // the place's offset, so the handle stays under the finger).
  float CentreRadiusPixels() const;
  float FittedCentreRadiusPixels() const;
  void SetCentreRadiusPixels(float radius);
  float TurnRadiusPixels() const;
  float FittedTurnReachPixels() const;
  const HandleLayout::TurnPlace& TurnPlace() const { return _turnPlace; }
  bool TurnPlaced() const { return _turnPlaced; }
  void SetTurnPlace(const HandleLayout::TurnPlace& place);
  // The object's centre on screen (pixels), where the HUD's origin goes.
  std::optional<platform::Vec2> OriginOnScreen() const;

  BObjHUDHandle* Center() const { return _center.Get(); }
  BObjHUDHandle* RotationZ() const { return _rotationZ.Get(); }
  platform::SceneObject* Line() const { return _line.Get(); }
  BalancingObject* GetBalancingObject() const { return _balancingObject.Get(); }
  BObjHUDHandle* DownHandle() const { return _downHandle.Get(); }
  float CanvasScale() const { return _canvasScale; }
  platform::UiRect* SelfRtf() const { return _selfRtf.Get(); }

  void Awake() override;
  void Update() override;
  void OnDisable() override;

 private:
  void PlaceOnObject();
  void FitTouchTargets();
  void DropHold();
  // The turn handle's end: the HUD and the object to `degrees` from screen up (-180..180).
  void ApplyTurn(float degrees);
  void OnDownCenter(BObjHUDHandle* handle, platform::Vec2 point);
  void OnUpCenter(BObjHUDHandle* handle, platform::Vec2 point);
  void OnDownRotationZ(BObjHUDHandle* handle, platform::Vec2 point);
  void OnUpRotationZ(BObjHUDHandle* handle, platform::Vec2 point);
  void OnDragRotationZ(BObjHUDHandle* handle, platform::Vec2 point);

  platform::Ref<BObjHUDHandle> _center;
  platform::Ref<BObjHUDHandle> _rotationZ;
  platform::Ref<platform::SceneObject> _line;
  platform::Ref<platform::UiText> _lastScore;
  platform::Ref<BalancingObject> _balancingObject;
  platform::Ref<platform::UiRect> _selfRtf;
  platform::Ref<platform::UiCanvas> _canvas;
  platform::Ref<platform::UiRect> _canvasRtf;
  float _canvasScale = 1;
  platform::Ref<BObjHUDHandle> _downHandle;
  TouchedCallback _onTouched;

  // The handles' authored sizes and the turn handle's place, so that every Init fits the
  // targets to the current screen afresh.
  bool _authoredKept = false;
  platform::Vec2 _centerSize{}, _rotationSize{}, _rotationPosition{}, _lineSize{};
  platform::Vec2 _linePosition{};
  // After the fit to a finger: the centre handle's size, the turn handle's place, the line's.
  platform::Vec2 _fittedCenterSize{}, _fittedTurnPosition{}, _fittedLineSize{};
  HandleLayout::TurnPlace _turnPlace{};
  bool _turnPlaced = false;
};
