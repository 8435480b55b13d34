/*
 * Keeps where the layout put an element and answers geometry questions from it. SetPlacement
 * stores the map and the local rectangle, then derives the bounding box from the mapped corners;
 * ContainsScreenPoint goes the other way and takes the point back into local space.
 */
#include "platform/ui/UiRect.h"

#include <algorithm>
#include <cmath>

namespace platform {

POISE_COMPONENT(UiRect);

bool UiTransform::Inverse(UiTransform& out) const {
  float det = a * d - b * c;
  if (std::fabs(det) < 1e-12f || !std::isfinite(det)) {
    out = {};
    return false;
  }
  float id = 1.0f / det;
  // out must not be the object itself, as its fields are written while a to ty are still being
  // read. With scale 2 and tx = 10, det is 4, out.a is 0.5 and out.tx is -5, so screen x = 30
  // returns to 10.
  out.a = d * id;
  out.b = -b * id;
  out.c = -c * id;
  out.d = a * id;
  out.tx = -(out.a * tx + out.c * ty);
  out.ty = -(out.b * tx + out.d * ty);
  return true;
}

float UiTransform::ScaleX() const { return std::sqrt(a * a + b * b); }

void UiRect::SetPlacement(const UiTransform& toScreen, Vec2 localMin, Vec2 localMax) {
  ++_placements;
  _toScreen = toScreen;
  _localMin = localMin;
  _localMax = localMax;
  Vec2 corners[4];
  ScreenCorners(corners);
  ScreenRect box{corners[0], corners[0]};
  for (const Vec2& p : corners) {
    box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y)};
    box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y)};
  }
  _onScreen = box;
}

void UiRect::ScreenCorners(Vec2 out[4]) const {
  out[0] = _toScreen.Apply(_localMin);
  out[1] = _toScreen.Apply({_localMax.x, _localMin.y});
  out[2] = _toScreen.Apply(_localMax);
  out[3] = _toScreen.Apply({_localMin.x, _localMax.y});
}

bool UiRect::ContainsScreenPoint(Vec2 p) const {
  UiTransform inv;
  // An element scaled to nothing has no inverse and contains no point.
  if (!_toScreen.Inverse(inv)) return false;
  Vec2 l = inv.Apply(p);
  // A rectangle with a negative size (a flipped layout) still has an inside.
  float x0 = std::min(_localMin.x, _localMax.x), x1 = std::max(_localMin.x, _localMax.x);
  float y0 = std::min(_localMin.y, _localMax.y), y1 = std::max(_localMin.y, _localMax.y);
  return l.x >= x0 && l.x <= x1 && l.y >= y0 && l.y <= y1;
}

}  // namespace platform
