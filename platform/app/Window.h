#pragma once
// The SDL window with its OpenGL ES 3 context. It turns SDL's events into what the engine
// understands: fingers and the left mouse button into touches (Input), Enter, Space and
// Escape into key presses (Keyboard; the content says what they press), focus, minimise,
// hide and mobile background events into a paused flag, F11 and Alt+Enter into the
// fullscreen toggle, F12 into a screenshot request, and the drawable size into the
// engine's Screen.
// Touches, clicks and keys that arrive while paused are dropped, not kept for the resume;
// the size is the one the GL surface really has, whatever SDL was promised. The window
// carries the app's title and icon (AppInfo).
//
// High-DPI: where the video driver reports a drawable larger than the window (Wayland,
// macOS) that is used as is. X11 (SDL 2.26) reports none, so the window is made larger by
// a UI scale: $POISE_UI_SCALE when set, else the display's DPI over 96, in steps of 0.25.
#include <map>
#include <memory>
#include <string>

#include "platform/app/DisplayControl.h"
#include "platform/core/Screen.h"

namespace platform {

struct WindowOptions {
  const char* title = nullptr;  // the app's title (AppInfo) when null
  // The window's size at a UI scale of 1, before it is fitted to the display.
  int logicalWidth = 405;
  int logicalHeight = 720;
  // The player's UI scale (0: the display's); $POISE_UI_SCALE overrides it.
  float uiScale = 0;
  bool fullscreen = false;
};

class Window : public DisplayControl {
 public:
  // Null with the reason in `error` when there is no display or no GL ES 3 context.
  static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* error);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Handles the pending events; with waitMs > 0 first waits up to that long for one.
  void PollEvents(int waitMs = 0);
  // Waits up to `timeoutMs` for an event without handling it; true when one is pending.
  bool WaitForEvent(int timeoutMs);
  bool QuitRequested() const { return _quit; }
  bool Paused() const { return _focusLost || _minimised || _hidden || _background; }
  // True once after F12 was pressed, or after the window needs repainting.
  bool TakeScreenshotRequest();
  bool TakeExposed();

  // The engine's screen from the drawable (size) and the display (density); call once per
  // frame before the engine ticks.
  void UpdateScreen(Screen& screen);
  // The surface as last measured: what UpdateScreen hands on, and what touches and clicks
  // are placed in.
  const Screen& Measured() const { return _measured; }
  void Swap();
  bool VsyncOn() const { return _vsync; }
  float UiScale() const { return _uiScale; }
  const std::string& Description() const { return _description; }

  void ToggleFullscreen();
  bool Fullscreen() const override { return _fullscreen; }
  void SetFullscreen(bool fullscreen) override;
  void SetUiScale(float scale) override;

 private:
  Window() = default;
  void Measure();
  void HandleEvent(const void* sdlEvent);
  void CancelTouches();
  int FingerId(long long sdlFinger, bool create);

  void* _window = nullptr;   // SDL_Window*
  void* _context = nullptr;  // SDL_GLContext
  bool _quit = false, _focusLost = false, _minimised = false, _hidden = false, _background = false;
  bool _screenshot = false, _exposed = false;
  bool _vsync = false, _fullscreen = false, _mouseDown = false;
  bool _oversizeSaid = false;
  float _uiScale = 1;
  float _pixelScale = 1;
  float _ddpi = 0;
  Screen _measured;
  int _logicalWidth = 405, _logicalHeight = 720;
  void FitToScale(float scale);
  std::map<long long, int> _fingers;
  std::string _description;
};

}  // namespace platform
