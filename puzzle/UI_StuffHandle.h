#pragma once
// One handle of a piece's handle group: the move handle or a turning handle. It takes the
// pointer's press, drag and release, recolours its picture while pressed, and forwards
// each with its screen position to the group.
#include <functional>

#include "platform/math/Color.h"
#include "platform/math/Vec.h"
#include "platform/resources/Fields.h"
#include "platform/scene/Component.h"
#include "platform/ui/PointerEvent.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "puzzle/EStuffPhysicState.h"

class Stuff;

class UI_StuffHandle : public platform::Component {
 public:
  using PointCallback = std::function<void(UI_StuffHandle*, platform::Vec2)>;

  static void Describe(platform::Fields<UI_StuffHandle>& f) {
    f.Private("_handleType", &UI_StuffHandle::_handleType)
        .Field("IMG_Handle", &UI_StuffHandle::IMG_Handle)
        .Private("_colorUnselect", &UI_StuffHandle::_colorUnselect)
        .Private("_colorSelected", &UI_StuffHandle::_colorSelected);
  }

  virtual void Init(Stuff* stuff, platform::Vec2 beginPos, PointCallback onDownPoint, PointCallback onUpPoint,
                    PointCallback onDrag);
  // The UI's pointer notifications; every one is taken.
  bool OnPointerDrag(const platform::PointerEvent& e) override;
  bool OnPointerDown(const platform::PointerEvent& e) override;
  bool OnPointerUp(const platform::PointerEvent& e) override;

  EStuffHandleType StuffHandleType() const { return _handleType; }
  Stuff* GetStuff() const { return _stuff.Get(); }
  // The handle's own rectangle's anchored position (zero before Init).
  platform::Vec2 AnchoredPosition() const;
  void SetAnchoredPosition(platform::Vec2 p);
  bool IsPointerDown() const { return _isPointerDown; }

  platform::Ref<platform::UiImage> IMG_Handle;

 protected:
  EStuffHandleType _handleType = EStuffHandleType::Translate;
  platform::Color _colorUnselect = platform::Color::White();
  platform::Color _colorSelected = platform::Color::White();
  platform::Ref<platform::UiRect> _selfRtf;
  platform::Ref<Stuff> _stuff;
  bool _isPointerDown = false;
  PointCallback _onDownPoint, _onUpPoint, _onDrag;
};
