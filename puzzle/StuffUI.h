#pragma once
// A piece's on-screen handle group: an align rectangle that sits on the piece's centre on
// screen and turns with it, and three handles on it. The move handle hands the piece to
// the touch controller while it is held; the Z handle turns the piece so that it points
// at the pointer; the Y handle turns it about the vertical axis by half a degree per pixel
// of pointer travel along the handle's direction. The turning handles show only on the
// group pressed last (the Y one only for pieces that use it).
//
// The align rectangle is anchored at the canvas's bottom-left corner, so its anchored
// position is a screen point divided by the canvas scale.
#include <functional>

#include "platform/math/Vec.h"
#include "platform/resources/Fields.h"
#include "platform/scene/Component.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiRect.h"
#include "puzzle/Puzzle.h"
#include "puzzle/UI_StuffHandle.h"

class StuffUI : public platform::Component {
 public:
  using TouchedCallback = std::function<void(StuffUI*)>;

  static void Describe(platform::Fields<StuffUI>& f) {
    f.Private("_align", &StuffUI::_align)
        .Private("_handleTranslate", &StuffUI::_handleTranslate)
        .Private("_handleRotationZ", &StuffUI::_handleRotationZ)
        .Private("_handleRotationY", &StuffUI::_handleRotationY);
  }

  void Init(const PuzzlePiece& puzzlePiece, TouchedCallback onTouchedStuffUI);
  void ShowRotationUI();
  void HideRotationUI();
  // Moves the piece's own node to the world point of a screen point, keeping its Z.
  void OnMove(platform::Vec2 oldPos, platform::Vec2 newPos);
  // The desktop's controls, through what the handles do: turns the piece about the view
  // axis by `degrees` (the Z handle's turn, its align with it), and moves it by `delta` in
  // the plane of the view (where the translate handle's controller places it).
  void TurnBy(float degrees);
  void NudgeBy(platform::Vec2 delta);

  UI_StuffHandle* HandleTranslate() const { return _handleTranslate.Get(); }
  UI_StuffHandle* HandleRotationZ() const { return _handleRotationZ.Get(); }
  UI_StuffHandle* HandleRotationY() const { return _handleRotationY.Get(); }
  platform::UiRect* Align() const { return _align.Get(); }
  UI_StuffHandle* HandlingUI() const { return _handlingUI.Get(); }

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  void SetAlignPosition();
  void OnDownPoint(UI_StuffHandle* ui, platform::Vec2 point);
  void OnUpPoint(UI_StuffHandle* ui, platform::Vec2 point);
  void OnDrag(UI_StuffHandle* ui, platform::Vec2 point);
  void UpdateRotationZ(platform::Vec2 pos);
  void UpdateRotationY(platform::Vec2 pos);
  float CanvasScale() const;
  // The centre marker's screen point over the canvas scale.
  void FollowCentre();

  platform::Ref<platform::UiRect> _align;
  platform::Ref<UI_StuffHandle> _handleTranslate;
  platform::Ref<UI_StuffHandle> _handleRotationZ;
  platform::Ref<UI_StuffHandle> _handleRotationY;
  PuzzlePiece _puzzlePiece;
  platform::Ref<::Stuff> _stuff;
  platform::Ref<platform::UiCanvas> _canvas;
  platform::Ref<platform::UiRect> _canvasRtf;
  platform::Ref<UI_StuffHandle> _handlingUI;
  platform::Vec2 _handlingUIBeginPoint{};
  TouchedCallback _onTouchedStuffUI;
};
