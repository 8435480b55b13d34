#include "platform/render/Picture.h"

#include "platform/resources/Resources.h"

namespace platform {

const uint8_t* Picture::PixelAt(int x, int y) const {
  static const uint8_t kNone[4] = {0, 0, 0, 0};
  if (x < 0 || y < 0 || x >= _width || y >= _height) return kNone;
  return &_rgba[(static_cast<size_t>(y) * static_cast<size_t>(_width) + static_cast<size_t>(x)) * 4];
}

std::shared_ptr<Picture> Picture::Placeholder() {
  static std::shared_ptr<Picture> placeholder = [] {
    const int n = 16;
    std::vector<uint8_t> px(static_cast<size_t>(n * n * 4));
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        bool on = ((x / 4) + (y / 4)) % 2 == 0;
        uint8_t* p = &px[static_cast<size_t>((y * n + x) * 4)];
        p[0] = on ? 255 : 0;
        p[1] = 0;
        p[2] = on ? 255 : 0;
        p[3] = 255;
      }
    return std::make_shared<Picture>(n, n, std::move(px), "placeholder");
  }();
  return placeholder;
}

std::shared_ptr<Picture> Picture::Load(const std::string& resourcePath) {
  auto p = Resources::Load<Picture>(resourcePath);
  return p ? p : Placeholder();
}

}  // namespace platform
