#pragma once
// A 2D picture in RGBA8, rows from the top. Decoded from PNG content by the picture loader;
// the renderer uploads it on first use and keeps the texture id here.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
  // A magenta-and-black checker that stands in for a picture that failed to load.
  static std::shared_ptr<Picture> Placeholder();

  // Renderer bookkeeping.
  uint32_t texture = 0;

 private:
  int _width = 0, _height = 0;
  std::vector<uint8_t> _rgba;
  std::string _name;
};

}  // namespace platform
