#pragma once
// Draws a picture (or a plain colour when there is none) over its rectangle.
#include <memory>

#include "platform/math/Color.h"
#include "platform/render/Picture.h"
#include "platform/resources/Fields.h"
#include "platform/scene/Component.h"

namespace platform {

class UiImage : public Component {
 public:
  std::shared_ptr<Picture> Image;
  platform::Color Tint = platform::Color::White();
  // Whether the image catches pointers for hit-testing.
  bool RaycastTarget = true;

  static void Describe(Fields<UiImage>& f) {
    f.Field("Image", &UiImage::Image).Field("Color", &UiImage::Tint).Field("RaycastTarget", &UiImage::RaycastTarget);
  }
};

}  // namespace platform
