#pragma once
// A vertical blend of two colours over its rectangle, from Top at its top edge to Bottom
// at its bottom edge: backgrounds and shades. It is drawn as a quad with a colour at each
// corner, which costs a renderer far less than a picture stretched over the same pixels,
// and an opaque one is drawn without blending. It never catches pointers. On an object
// that also has a UiImage, the gradient is drawn first, under the image.
#include "platform/math/Color.h"
#include "platform/resources/Fields.h"
#include "platform/scene/Component.h"

namespace platform {

class UiGradient : public Component {
 public:
  platform::Color Top = platform::Color::White();
  platform::Color Bottom = platform::Color::White();

  static void Describe(Fields<UiGradient>& f) { f.Field("Top", &UiGradient::Top).Field("Bottom", &UiGradient::Bottom); }
};

}  // namespace platform
