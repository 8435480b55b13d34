#pragma once
// The rectangle of a UI element inside its parent rectangle: anchors (fractions of the
// parent), pivot (fraction of itself), anchored position (offset of the pivot from the
// anchor point, canvas units) and size (canvas units, added to the anchors' span).
// The node's local scale scales the element; the canvas's rectangle uses its scale to
// turn canvas units into screen pixels.
#include "platform/math/Vec.h"
#include "platform/resources/Fields.h"
#include "platform/scene/Component.h"

namespace platform {

struct ScreenRect {
  Vec2 min, max;  // pixels, origin at the bottom-left
  bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  Vec2 Size() const { return max - min; }
  Vec2 Center() const { return (min + max) * 0.5f; }
};

class UiRect : public Component {
 public:
  Vec2 AnchorMin{0.5f, 0.5f};
  Vec2 AnchorMax{0.5f, 0.5f};
  Vec2 Pivot{0.5f, 0.5f};
  Vec2 AnchoredPosition{0, 0};
  Vec2 Size{100, 100};

  static void Describe(Fields<UiRect>& f) {
    f.Field("AnchorMin", &UiRect::AnchorMin)
        .Field("AnchorMax", &UiRect::AnchorMax)
        .Field("Pivot", &UiRect::Pivot)
        .Field("AnchoredPosition", &UiRect::AnchoredPosition)
        .Field("Size", &UiRect::Size);
  }

  // The rectangle on screen, as laid out in the last UI pass (UiLayout).
  const ScreenRect& OnScreen() const { return _onScreen; }
  void SetOnScreen(const ScreenRect& r) { _onScreen = r; }

 private:
  ScreenRect _onScreen;
};

}  // namespace platform
