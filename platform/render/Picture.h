#pragma once
// A 2D picture in RGBA8, rows from the top. Content pictures are PNG files decoded by
// libspng (PictureIo); a picture that cannot be loaded is replaced by a visible
// magenta-and-black placeholder after an error line that names the file. Renderers keep
// their own textures for the pictures they draw.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/resources/FieldTraits.h"

namespace platform {

class Picture {
 public:
  Picture() = default;
  Picture(int width, int height, std::vector<uint8_t> rgba, std::string name = {})
      : _width(width), _height(height), _rgba(std::move(rgba)), _name(std::move(name)) {}

  int Width() const { return _width; }
  int Height() const { return _height; }
  const std::vector<uint8_t>& Pixels() const { return _rgba; }
  const std::string& Name() const { return _name; }
  // The pixel at (x, y), y counted from the top; {0,0,0,0} outside the picture.
  const uint8_t* PixelAt(int x, int y) const;

  // A magenta-and-black checker that stands in for a picture that failed to load.
  static std::shared_ptr<Picture> Placeholder();
  bool IsPlaceholder() const { return this == Placeholder().get(); }
  // The picture at a resource path ("UI/Icon" → <content>/UI/Icon.png), or the placeholder
  // after an error line naming the file.
  static std::shared_ptr<Picture> Load(const std::string& resourcePath);

 private:
  int _width = 0, _height = 0;
  std::vector<uint8_t> _rgba;
  std::string _name;
};

// A picture field authored with a path that does not load shows the placeholder (the
// field's error line names the path), so a broken picture is seen rather than missed.
template <>
struct AssetFieldFallback<Picture> {
  static std::shared_ptr<Picture> Get() { return Picture::Placeholder(); }
};

}  // namespace platform
