#pragma once
// The drawing surface of one engine as its game sees it: its size in pixels (origin at the
// bottom-left) and the pixel density. The window runner sets it from the drawable each
// frame; headless runs keep a phone-sized portrait surface so camera and UI arithmetic
// stay meaningful.
namespace platform {

class Screen {
 public:
  static constexpr int kHeadlessWidth = 720;
  static constexpr int kHeadlessHeight = 1280;

  int Width() const { return _width; }
  int Height() const { return _height; }
  // Dots per inch of the display, 96 when unknown.
  float Dpi() const { return _dpi; }
  // Whether the display told its density (SDL does not always know it); sizes meant for a
  // finger fall back to a nominal density when it did not.
  bool DpiReported() const { return _dpiReported; }

  // The runner and the window only (tests too, to try another surface).
  void SetSize(int width, int height) {
    _width = width > 0 ? width : 1;
    _height = height > 0 ? height : 1;
  }
  // 0 (or anything not above 0) when the display did not tell.
  void SetDpi(float dpi) {
    _dpiReported = dpi > 0;
    _dpi = _dpiReported ? dpi : 96.0f;
  }

 private:
  int _width = kHeadlessWidth;
  int _height = kHeadlessHeight;
  float _dpi = 96.0f;
  bool _dpiReported = false;
};

}  // namespace platform
