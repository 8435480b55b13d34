#pragma once
// The drawing surface as the game sees it: its size in pixels (origin at the bottom-left)
// and the pixel density. The window runner sets it from the drawable each frame; headless
// runs keep a phone-sized portrait surface so camera and UI arithmetic stay meaningful.
namespace platform {

class Screen {
 public:
  static constexpr int kHeadlessWidth = 720;
  static constexpr int kHeadlessHeight = 1280;

  static int Width() { return _width; }
  static int Height() { return _height; }
  // Dots per inch of the display, 96 when unknown.
  static float Dpi() { return _dpi; }

  // Engine only.
  static void SetSize(int width, int height) {
    _width = width > 0 ? width : 1;
    _height = height > 0 ? height : 1;
  }
  static void SetDpi(float dpi) { _dpi = dpi > 0 ? dpi : 96.0f; }

 private:
  static inline int _width = kHeadlessWidth;
  static inline int _height = kHeadlessHeight;
  static inline float _dpi = 96.0f;
};

}  // namespace platform
