#include "platform/app/Window.h"

#include <SDL.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "platform/core/AppInfo.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/input/Keys.h"
#include "platform/render/Picture.h"
#include "platform/render/TargetSize.h"
#include "platform/resources/Resources.h"

namespace platform {

namespace {
constexpr int kMouseFinger = 0;
// A notch of the wheel, and a window pixel of a right-button drag to the right (clockwise).
constexpr float kWheelTurnDegrees = 10;
constexpr float kDragTurnDegreesPerPixel = 0.5f;
// The window's own buffers are the window system's, allocated at whatever size the window is
// made: at 30000² they pass 2³¹ bytes and the display connection dies, and memory follows
// the window all the way there. A window larger than this (an 8K screen fits) is made
// smaller again; the frame inside it has its own, smaller budget (GlRenderer).
constexpr int kMaxWindowSide = 16384;
constexpr int64_t kMaxWindowPixels = int64_t{1} << 25;

float UiScaleFor(float ddpi, float asked = 0) {
  if (const char* s = std::getenv("POISE_UI_SCALE"); s && *s) {
    char* end = nullptr;
    float v = std::strtof(s, &end);
    if (end && *end == '\0' && std::isfinite(v) && v >= 0.5f && v <= 4.0f) return v;
    Log::Warningf("[Window.Open] POISE_UI_SCALE=\"{}\" is not a number from 0.5 to 4; using the display's", s);
  }
  if (asked >= 0.5f && asked <= 4.0f) return asked;
  if (!(ddpi > 0)) return 1;
  return std::clamp(std::round(ddpi / 96.0f * 4.0f) / 4.0f, 1.0f, 3.0f);
}

SDL_Window* AsWindow(void* w) { return static_cast<SDL_Window*>(w); }

// The game's icon from its content; a window without one is still a window.
void SetIcon(SDL_Window* win, const std::string& resourcePath) {
  if (resourcePath.empty()) return;
  auto picture = Resources::Load<Picture>(resourcePath);  // a missing file has its error line
  if (!picture || picture->Width() <= 0 || picture->Height() <= 0) return;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint8_t*>(picture->Pixels().data()), picture->Width(), picture->Height(), 32, picture->Width() * 4,
      SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    Log::Warningf("[Window.Open] no window icon from {}: {}", resourcePath, SDL_GetError());
    return;
  }
  SDL_SetWindowIcon(win, surface);  // SDL keeps a copy
  SDL_FreeSurface(surface);
}

// The keys the game may give a meaning to. Held with Ctrl, Alt or the system key they are
// the desktop's (Alt+Enter is the fullscreen toggle), not the game's.
bool GameKey(const SDL_Keysym& k, Key& out) {
  if (k.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) return false;
  switch (k.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: out = Key::Enter; return true;
    case SDLK_SPACE: out = Key::Space; return true;
    case SDLK_ESCAPE: out = Key::Escape; return true;
    case SDLK_LEFT: out = Key::Left; return true;
    case SDLK_RIGHT: out = Key::Right; return true;
    case SDLK_UP: out = Key::Up; return true;
    case SDLK_DOWN: out = Key::Down; return true;
    case SDLK_m: out = Key::Mute; return true;
    case SDLK_q: out = Key::TurnLeft; return true;
    case SDLK_e: out = Key::TurnRight; return true;
    default: return false;
  }
}
}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string* error) {
  // Fingers and the mouse are told apart here; SDL must not fake one from the other.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint("SDL_VIDEO_X11_FORCE_EGL", "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (error) *error = fmt::format("no display ({})", SDL_GetError());
    return nullptr;
  }
  // SDL falls back to drivers that show nothing; without a display that is no window.
  // Asking for one by name (SDL_VIDEODRIVER=offscreen) is still allowed.
  std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
    if (error) *error = "no display found (set DISPLAY or WAYLAND_DISPLAY)";
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  std::unique_ptr<Window> w(new Window());
  float ddpi = 0;
  if (SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) != 0) ddpi = 0;
  w->_measured.SetDpi(ddpi);
  w->_ddpi = ddpi;
  w->_uiScale = UiScaleFor(ddpi, options.uiScale);
  w->_logicalWidth = options.logicalWidth;
  w->_logicalHeight = options.logicalHeight;

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  // No multisampled window: the renderer multisamples its 3D pass itself where that pays
  // (GlRenderer), and a multisampled window would make every pass, the UI too, pay for it.
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
  int lw = options.logicalWidth, lh = options.logicalHeight;
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  const char* title = options.title ? options.title : AppInfo::Title().c_str();
  SDL_Window* win = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, lw, lh, flags);
  if (win) {
    w->_context = SDL_GL_CreateContext(win);
    if (!w->_context) {
      SDL_DestroyWindow(win);
      win = nullptr;
    }
  }
  if (!win) {
    if (error) *error = fmt::format("cannot open an OpenGL ES 3 window ({})", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  w->_window = win;
  SetIcon(win, AppInfo::IconPath());
  SDL_SetWindowMaximumSize(win, kMaxWindowSide, kMaxWindowSide);  // honoured by window managers

  w->FitToScale(w->_uiScale);
  if (options.fullscreen) w->SetFullscreen(true);

  // Adaptive vsync first, then plain vsync; the frame limiter covers drivers without it.
  w->_vsync = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  w->_description = fmt::format("{} on {} ({} video, UI scale {:.2f}, vsync {})", version ? version : "?",
                                renderer ? renderer : "?", SDL_GetCurrentVideoDriver(), w->_uiScale,
                                w->_vsync ? "on" : "off");
  w->Measure();
  return w;
}

Window::~Window() {
  if (_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
  if (_window) SDL_DestroyWindow(AsWindow(_window));
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Window::UpdateScreen(Screen& screen) {
  Measure();
  screen = _measured;
}

void Window::Measure() {
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(AsWindow(_window), &ww, &wh);
  SDL_GL_GetDrawableSize(AsWindow(_window), &dw, &dh);
  // Pixels per window unit (2 on a high-density Wayland output, else 1).
  _pixelScale = ww > 0 && dw > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.0f;
  // SDL reports the size it asked for. Without a window manager a fullscreen toggle (or a
  // resize) is never granted and SDL's figure is wrong from then on; the surface GL draws
  // into knows its real size, and the layout and the frame follow that.
  if (EGLDisplay display = eglGetCurrentDisplay(); display != EGL_NO_DISPLAY) {
    EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    EGLint w = 0, h = 0;
    if (surface != EGL_NO_SURFACE && eglQuerySurface(display, surface, EGL_WIDTH, &w) &&
        eglQuerySurface(display, surface, EGL_HEIGHT, &h) && w > 0 && h > 0) {
      dw = w;
      dh = h;
    }
  }
  if (const TargetSize fit = FitTarget(dw, dh, kMaxWindowSide, kMaxWindowPixels); fit.width != dw || fit.height != dh) {
    // Made larger than any frame needs by someone else (without a window manager nothing
    // enforces the maximum size): ask for the largest allowed size and draw in that.
    const float s = _pixelScale > 0 ? _pixelScale : 1.0f;
    SDL_SetWindowSize(AsWindow(_window), std::max(1, static_cast<int>(static_cast<float>(fit.width) / s)),
                      std::max(1, static_cast<int>(static_cast<float>(fit.height) / s)));
    if (!_oversizeSaid)
      Log::Warningf("[Window] a {}x{} window is more than a frame can be; made {}x{}", dw, dh, fit.width, fit.height);
    _oversizeSaid = true;
    dw = fit.width;
    dh = fit.height;
  }
  _measured.SetSize(dw, dh);
}

void Window::Swap() { SDL_GL_SwapWindow(AsWindow(_window)); }

void Window::ToggleFullscreen() { SetFullscreen(!_fullscreen); }

void Window::SetFullscreen(bool fullscreen) {
  _fullscreen = fullscreen;
  SDL_SetWindowFullscreen(AsWindow(_window), _fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void Window::SetUiScale(float scale) {
  const float next = UiScaleFor(_ddpi, scale);
  if (std::fabs(next - _uiScale) < 0.01f) return;
  _uiScale = next;
  if (!_fullscreen) FitToScale(_uiScale);
}

void Window::FitToScale(float uiScale) {
  // Without a drawable larger than the window (X11), grow the window by the UI scale,
  // fitted inside the usable part of the display.
  SDL_Window* win = AsWindow(_window);
  const int lw = _logicalWidth, lh = _logicalHeight;
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(win, &ww, &wh);
  SDL_GL_GetDrawableSize(win, &dw, &dh);
  float scale = dw > ww ? 1.0f : uiScale;
  SDL_Rect usable{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) {
    float fit = std::min(0.9f * static_cast<float>(usable.h) / static_cast<float>(lh),
                         0.9f * static_cast<float>(usable.w) / static_cast<float>(lw));
    scale = std::min(scale, std::max(fit, 0.25f));
  }
  const int tw = static_cast<int>(static_cast<float>(lw) * scale), th = static_cast<int>(static_cast<float>(lh) * scale);
  if (tw != ww || th != wh) {
    SDL_SetWindowSize(win, tw, th);
    SDL_SetWindowPosition(win, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
}

bool Window::TakeScreenshotRequest() {
  bool r = _screenshot;
  _screenshot = false;
  return r;
}

bool Window::TakeExposed() {
  bool r = _exposed;
  _exposed = false;
  return r;
}

int Window::FingerId(long long sdlFinger, bool create) {
  if (auto it = _fingers.find(sdlFinger); it != _fingers.end()) return it->second;
  if (!create) return -1;
  int id = 1;  // 0 is the mouse
  while (std::any_of(_fingers.begin(), _fingers.end(), [&](const auto& f) { return f.second == id; })) ++id;
  _fingers[sdlFinger] = id;
  return id;
}

void Window::CancelTouches() {
  for (auto& [k, id] : _fingers) Input::Push({TouchEvent::Kind::Cancel, id, {}});
  _fingers.clear();
  if (_mouseDown) Input::Push({TouchEvent::Kind::Cancel, kMouseFinger, {}});
  _mouseDown = false;
}

bool Window::WaitForEvent(int timeoutMs) {
  if (timeoutMs <= 0) return SDL_PollEvent(nullptr) == 1;
  return SDL_WaitEventTimeout(nullptr, timeoutMs) == 1;  // a null event stays in the queue
}

void Window::PollEvents(int waitMs) {
  SDL_Event e;
  if (waitMs > 0 && SDL_WaitEventTimeout(&e, waitMs)) HandleEvent(&e);
  while (SDL_PollEvent(&e)) HandleEvent(&e);
}

void Window::HandleEvent(const void* raw) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
  const float dw = static_cast<float>(_measured.Width()), dh = static_cast<float>(_measured.Height());
  // Window coordinates (top-left origin) to drawable pixels (bottom-left origin), on the
  // surface's real size (see UpdateScreen).
  auto fromWindow = [&](int x, int y) {
    return Vec2{static_cast<float>(x) * _pixelScale, dh - static_cast<float>(y) * _pixelScale};
  };
  auto fromTouch = [&](float x, float y) { return Vec2{x * dw, (1.0f - y) * dh}; };
  // While paused the game runs no frames: a press now would reach it on resume, long after
  // the player made it. Input that arrives while paused is dropped.
  // Without a window manager focus lost is never handed back, yet clicks and touches still
  // reach the window: a press on it resumes the game (and is itself dropped: the player
  // pressed at a paused picture). Minimised, hidden or in the background it stays paused.
  const bool press = e.type == SDL_FINGERDOWN || e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_KEYDOWN;
  if (press && _focusLost && !_minimised && !_hidden && !_background) {
    _focusLost = false;
    return;
  }
  switch (e.type) {
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONUP:
      if (Paused()) return;
      break;
    default: break;
  }
  switch (e.type) {
    case SDL_QUIT: _quit = true; break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      _background = true;
      CancelTouches();
      break;
    case SDL_APP_WILLENTERFOREGROUND:
    case SDL_APP_DIDENTERFOREGROUND: _background = false; break;
    case SDL_APP_TERMINATING: _quit = true; break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
          _focusLost = true;
          CancelTouches();
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: _focusLost = false; break;
        case SDL_WINDOWEVENT_MINIMIZED: _minimised = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: _minimised = false; break;
        case SDL_WINDOWEVENT_HIDDEN: _hidden = true; break;
        case SDL_WINDOWEVENT_SHOWN: _hidden = false; break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: _exposed = true; break;
        case SDL_WINDOWEVENT_CLOSE: _quit = true; break;
        default: break;
      }
      break;
    case SDL_KEYDOWN: {
      SDL_Keycode k = e.key.keysym.sym;
      bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
      if (e.key.repeat) break;
      if (k == SDLK_F11 || (alt && (k == SDLK_RETURN || k == SDLK_KP_ENTER))) ToggleFullscreen();
      else if (k == SDLK_F12) _screenshot = true;
      else if (k == SDLK_AC_BACK) _quit = true;
      else if (Key key; !Paused() && GameKey(e.key.keysym, key)) Keyboard::Push(key);
      break;
    }
    case SDL_FINGERDOWN:
      Input::Push({TouchEvent::Kind::Down, FingerId(e.tfinger.fingerId, true), fromTouch(e.tfinger.x, e.tfinger.y)});
      break;
    case SDL_FINGERMOTION:
      if (int id = FingerId(e.tfinger.fingerId, false); id >= 0)
        Input::Push({TouchEvent::Kind::Move, id, fromTouch(e.tfinger.x, e.tfinger.y)});
      break;
    case SDL_FINGERUP:
      if (int id = FingerId(e.tfinger.fingerId, false); id >= 0) {
        Input::Push({TouchEvent::Kind::Up, id, fromTouch(e.tfinger.x, e.tfinger.y)});
        _fingers.erase(e.tfinger.fingerId);
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      _mouseDown = true;
      Input::Push({TouchEvent::Kind::Down, kMouseFinger, fromWindow(e.button.x, e.button.y)});
      break;
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID || Paused()) break;
      // Up (away from the player) turns counter-clockwise, as the scene is seen.
      const int steps = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      Input::PushTurn(static_cast<float>(steps) * kWheelTurnDegrees);
      break;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      if ((e.motion.state & SDL_BUTTON_RMASK) && !Paused())
        Input::PushTurn(-static_cast<float>(e.motion.xrel) * kDragTurnDegreesPerPixel);
      if (!_mouseDown) break;
      Input::Push({TouchEvent::Kind::Move, kMouseFinger, fromWindow(e.motion.x, e.motion.y)});
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !_mouseDown) break;
      _mouseDown = false;
      Input::Push({TouchEvent::Kind::Up, kMouseFinger, fromWindow(e.button.x, e.button.y)});
      break;
    default: break;
  }
}

}  // namespace platform
