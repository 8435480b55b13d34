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
  // Whether the display told its density (SDL does not always know it); sizes meant for a
  // finger fall back to a nominal density when it did not.
  static bool DpiReported() { return _dpiReported; }

  // Engine only.
  static void SetSize(int width, int height) {
    _width = width > 0 ? width : 1;
    _height = height > 0 ? height : 1;
  }
  // 0 (or anything not above 0) when the display did not tell.
  static void SetDpi(float dpi) {
    _dpiReported = dpi > 0;
    _dpi = _dpiReported ? dpi : 96.0f;
  }

 private:
  static inline int _width = kHeadlessWidth;
  static inline int _height = kHeadlessHeight;
  static inline float _dpi = 96.0f;
  static inline bool _dpiReported = false;
};

}  // namespace platform
