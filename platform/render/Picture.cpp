/*
 * Keeps a picture's RGBA8 pixels, gives their memory back on request and decodes them again from
 * the source file when next asked. Size and opacity are settled at construction and outlive a
 * release, so asking for them costs no decoding. When a file cannot be read again, a checker of
 * the known size takes its place.
 */
#include "platform/render/Picture.h"

#include "platform/core/Log.h"
#include "platform/render/PictureIo.h"
#include "platform/resources/Resources.h"

namespace platform {

namespace {
// Cells are 4 pixels square, magenta where the cell column and row add up to an even number: pixel
// (5, 0) lies in cell (1, 0) and is black, (5, 6) in cell (1, 1) and is magenta.
void Checker(std::vector<uint8_t>& px, int width) {
  for (size_t i = 0; i + 3 < px.size(); i += 4) {
    const size_t p = i / 4, x = p % static_cast<size_t>(width), y = p / static_cast<size_t>(width);
    const bool on = ((x / 4) + (y / 4)) % 2 == 0;
    px[i] = px[i + 2] = on ? 255 : 0;
    px[i + 1] = 0;
    px[i + 3] = 255;
  }
}
}  // namespace

Picture::Picture(int width, int height, std::vector<uint8_t> rgba, std::string name)
    : _width(width), _height(height), _rgba(std::move(rgba)), _name(std::move(name)) {
  // An empty picture counts as not opaque; otherwise the scan stops at the first alpha below 255.
  _opaque = !_rgba.empty();
  for (size_t i = 3; i < _rgba.size() && _opaque; i += 4) _opaque = _rgba[i] == 255;
}

const std::vector<uint8_t>& Picture::Pixels() const {
  if (!_released) return _rgba;
  // Cleared before decoding, so a failed read is logged once and its checker kept until the next
  // release.
  _released = false;
  std::string error;
  auto again = DecodePngFile(_source, &error);
  if (again && again->Width() == _width && again->Height() == _height) {
    _rgba = std::move(again->_rgba);
  } else {
    // The file changed or went since it was first read: show that, at the size known.
    if (again) error = fmt::format("it is {}x{} now, was {}x{}", again->Width(), again->Height(), _width, _height);
    Log::Errorf("[Picture.Pixels] {}: cannot read the picture again: {}", _source.string(), error);
    _rgba.assign(static_cast<size_t>(_width) * static_cast<size_t>(_height) * 4, 0);
    Checker(_rgba, _width);
  }
  return _rgba;
}

bool Picture::ReleasePixels() const {
  if (_source.empty() || _released) return false;
  // Swapping with a temporary frees the memory, where clear() would keep the capacity. Element
  // pointers got earlier from Pixels or PixelAt end here.
  std::vector<uint8_t>().swap(_rgba);
  _released = true;
  return true;
}

const uint8_t* Picture::PixelAt(int x, int y) const {
  static const uint8_t kNone[4] = {0, 0, 0, 0};
  // Tested before Pixels(), so a point outside never sets off a decode.
  if (x < 0 || y < 0 || x >= _width || y >= _height) return kNone;
  return &Pixels()[(static_cast<size_t>(y) * static_cast<size_t>(_width) + static_cast<size_t>(x)) * 4];
}

std::shared_ptr<Picture> Picture::Placeholder() {
  static std::shared_ptr<Picture> placeholder = [] {
    const int n = 16;
    std::vector<uint8_t> px(static_cast<size_t>(n * n * 4));
    Checker(px, n);
    return std::make_shared<Picture>(n, n, std::move(px), "placeholder");
  }();
  return placeholder;
}

std::shared_ptr<Picture> Picture::Load(const std::string& resourcePath) {
  auto p = Resources::Load<Picture>(resourcePath);
  return p ? p : Placeholder();
}

}  // namespace platform
