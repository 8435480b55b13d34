#pragma once
// The rectangle of a UI element inside its parent rectangle: anchors (fractions of the
// parent), pivot (fraction of itself), anchored position (offset of the pivot from the
// anchor point, canvas units) and size (canvas units, added to the anchors' span).
// The node's local rotation and scale turn and scale the element about its pivot; the
// canvas's rectangle uses its local scale to turn canvas units into screen pixels.
// UiLayout fills the on-screen placement once per frame.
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

// A 2D affine map: screen = (a·x + c·y + tx, b·x + d·y + ty).
struct UiTransform {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  UiTransform operator*(const UiTransform& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
            a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  // False (and the identity) when the map is singular, as for a zero scale.
  bool Inverse(UiTransform& out) const;
  bool IsAxisAligned() const { return b == 0 && c == 0; }
  // Length of the image of a unit X step: pixels per local unit along X.
  float ScaleX() const;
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

  // As laid out in the last UI pass: the bounding box on screen, the map from the
  // element's own space (canvas units, origin at the pivot) to screen pixels, and the
  // rectangle in that space.
  const ScreenRect& OnScreen() const { return _onScreen; }
  // An unturned placement covering `r` (tests and tools that place elements by hand).
  void SetOnScreen(const ScreenRect& r) { SetPlacement({1, 0, 0, 1, r.min.x, r.min.y}, {0, 0}, r.max - r.min); }
  const UiTransform& ScreenTransform() const { return _toScreen; }
  Vec2 LocalMin() const { return _localMin; }
  Vec2 LocalMax() const { return _localMax; }
  // Sets the placement from the element's space; the bounding box follows.
  void SetPlacement(const UiTransform& toScreen, Vec2 localMin, Vec2 localMax);
  // Counts the placements set, by the layout or by hand: the layout places a rectangle
  // again when someone else has placed it since.
  unsigned PlacementCount() const { return _placements; }
  // Whether a screen point lies inside the (possibly turned) rectangle.
  bool ContainsScreenPoint(Vec2 p) const;
  // The four corners on screen: bottom-left, bottom-right, top-right, top-left.
  void ScreenCorners(Vec2 out[4]) const;

 private:
  ScreenRect _onScreen;
  UiTransform _toScreen;
  Vec2 _localMin, _localMax;
  unsigned _placements = 0;
};

}  // namespace platform
