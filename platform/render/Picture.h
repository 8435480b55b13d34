#pragma once
// A 2D picture in RGBA8, rows from the top. Content pictures are PNG files decoded by
// libspng (PictureIo); a picture that cannot be loaded is replaced by a visible
// magenta-and-black placeholder after an error line that names the file. Renderers keep
// their own textures for the pictures they draw, and a picture read from a file lets its
// decoded pixels go once a renderer has its copy: they are decoded again should anyone
// ask for them. A picture's pixels never change once made; a different look is a
// different picture.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/resources/FieldTraits.h"

namespace platform {

class Picture {
 public:
  Picture() = default;
  Picture(int width, int height, std::vector<uint8_t> rgba, std::string name = {});

  int Width() const { return _width; }
  int Height() const { return _height; }
  // Decoded again from the source file when they were released (main thread only).
  const std::vector<uint8_t>& Pixels() const;
  const std::string& Name() const { return _name; }
  // The pixel at (x, y), y counted from the top; {0,0,0,0} outside the picture.
  const uint8_t* PixelAt(int x, int y) const;
  // Whether every pixel is fully opaque, so that it can be drawn without blending.
  bool IsOpaque() const { return _opaque; }

  // The file the pixels were decoded from; only a picture with one can release them.
  void SetSource(std::filesystem::path file) { _source = std::move(file); }
  const std::filesystem::path& Source() const { return _source; }
  // Frees the decoded pixels of a picture with a source (a renderer has them now); false
  // and nothing freed without one.
  bool ReleasePixels() const;
  bool HoldsPixels() const { return !_released; }

  // A magenta-and-black checker that stands in for a picture that failed to load.
  static std::shared_ptr<Picture> Placeholder();
  bool IsPlaceholder() const { return this == Placeholder().get(); }
  // The picture at a resource path ("UI/Icon" → <content>/UI/Icon.png), or the placeholder
  // after an error line naming the file.
  static std::shared_ptr<Picture> Load(const std::string& resourcePath);

 private:
  int _width = 0, _height = 0;
  mutable std::vector<uint8_t> _rgba;
  mutable bool _released = false;
  bool _opaque = false;
  std::string _name;
  std::filesystem::path _source;
};

// A picture field authored with a path that does not load shows the placeholder (the
// field's error line names the path), so a broken picture is seen rather than missed.
template <>
struct AssetFieldFallback<Picture> {
  static std::shared_ptr<Picture> Get() { return Picture::Placeholder(); }
};

}  // namespace platform
