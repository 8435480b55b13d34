// The window's event translation, on SDL's offscreen video driver (asked for by name, so
// no display is needed): mouse and fingers into touches, keys into key presses, focus and
// visibility into pause; and the title and icon the app gives it.
#include <SDL.h>
#include <epoxy/egl.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/app/Window.h"
#include "platform/core/AppInfo.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/input/Keys.h"
#include "platform/render/EglContext.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/PictureIo.h"
#include "platform/resources/Resources.h"
#include "support/LogCapture.h"
#include "support/TempContent.h"

using namespace platform;

namespace {

class WindowTest : public ::testing::Test {
 protected:
  // SDL unloads Mesa's driver when it closes its display, and the leak checker can then
  // no longer tell the driver's own process-long allocations from ours. A display of our
  // own, open for the whole suite, keeps the driver loaded and its allocations named.
  static void SetUpTestSuite() {
    setenv("LP_NATIVE_VECTOR_WIDTH", "128", 0);
    std::string error;
    keepDriver = EglContext::Create(&error).release();
  }
  static void TearDownTestSuite() {
    delete keepDriver;
    keepDriver = nullptr;
  }
  static inline EglContext* keepDriver = nullptr;

  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("LP_NATIVE_VECTOR_WIDTH", "128", 0);
    std::string error;
    window = Window::Open({}, &error);
    ASSERT_NE(window, nullptr) << error;
    window->UpdateScreen(screen);
    Input::Reset();
    Keyboard::Reset();
  }
  void TearDown() override {
    window.reset();
    unsetenv("SDL_VIDEODRIVER");
    Input::Reset();
    Keyboard::Reset();
  }
  static void Push(SDL_Event e) { SDL_PushEvent(&e); }
  static SDL_Event Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
      e.motion.which = 0;
    } else {
      e.button.x = x;
      e.button.y = y;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.which = 0;
    }
    return e;
  }
  static SDL_Event KeyDown(SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
  }
  std::vector<Key> Keys() {
    window->PollEvents();
    std::vector<Key> k;
    Keyboard::Take(k);
    return k;
  }
  static SDL_Event WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
  }
  std::vector<PointerChange> Step() {
    window->PollEvents();
    std::vector<PointerChange> c;
    Input::Update(c);
    return c;
  }
  std::unique_ptr<Window> window;
  Screen screen;
};

TEST_F(WindowTest, TheLeftMouseButtonIsTouchZeroInPixelsFromTheBottomLeft) {
  const int h = screen.Height();
  ASSERT_GT(h, 100);
  Push(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
  Step();
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_EQ(Input::GetTouch(0).position, (Vec2{10, static_cast<float>(h - 20)}));
  Push(Mouse(SDL_MOUSEMOTION, 30, 20));
  auto c = Step();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].kind, PointerChange::Kind::Drag);
  Push(Mouse(SDL_MOUSEBUTTONUP, 30, 20));
  Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  // Moving without the button held is no touch.
  Push(Mouse(SDL_MOUSEMOTION, 50, 50));
  Step();
  EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(WindowTest, FingersGetSmallIdsOfTheirOwn) {
  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  e.tfinger.fingerId = 123456789;
  e.tfinger.x = 0.5f;
  e.tfinger.y = 0.25f;
  Push(e);
  e.tfinger.fingerId = 42;
  e.tfinger.x = 0;
  e.tfinger.y = 1;
  Push(e);
  Step();
  ASSERT_EQ(Input::TouchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 2);
  EXPECT_EQ(Input::GetTouch(0).position,
            (Vec2{screen.Width() * 0.5f, screen.Height() * 0.75f}));
  EXPECT_EQ(Input::GetTouch(1).position, (Vec2{0, 0}));
  e.type = SDL_FINGERUP;
  e.tfinger.fingerId = 123456789;
  Push(e);
  Step();
  Step();
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 2);
}

TEST_F(WindowTest, FocusLossMinimiseHideAndBackgroundPauseAndCancelTouches) {
  EXPECT_FALSE(window->Paused());
  Push(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10));
  Step();
  Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  Step();
  EXPECT_TRUE(window->Paused());
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled) << "a press does not outlive the focus";
  Push(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
  Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
  Step();
  EXPECT_TRUE(window->Paused()) << "still minimised";
  Push(WindowEvent(SDL_WINDOWEVENT_RESTORED));
  Step();
  EXPECT_FALSE(window->Paused());
  Push(WindowEvent(SDL_WINDOWEVENT_HIDDEN));
  Step();
  EXPECT_TRUE(window->Paused());
  Push(WindowEvent(SDL_WINDOWEVENT_SHOWN));
  Step();
  EXPECT_FALSE(window->Paused());
  SDL_Event bg{};
  bg.type = SDL_APP_DIDENTERBACKGROUND;
  Push(bg);
  Step();
  EXPECT_TRUE(window->Paused());
  bg.type = SDL_APP_DIDENTERFOREGROUND;
  Push(bg);
  Step();
  EXPECT_FALSE(window->Paused());
}

// Alt-Tab mid-drag: the touch is cancelled where the finger was, not dragged to the origin.
TEST_F(WindowTest, FocusLossCancelsATouchWhereItWas) {
  const float h = static_cast<float>(screen.Height());
  Push(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
  Step();
  Push(Mouse(SDL_MOUSEMOTION, 30, 20));
  Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  auto c = Step();
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].kind, PointerChange::Kind::Drag);
  EXPECT_EQ(c[0].position, (Vec2{30, h - 20}));
  EXPECT_EQ(c[1].kind, PointerChange::Kind::Cancel);
  EXPECT_EQ(c[1].position, (Vec2{30, h - 20}));
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
  EXPECT_EQ(Input::GetTouch(0).position, (Vec2{30, h - 20}));
}

// While paused the game runs no frames; a click made then must not land when it resumes.
TEST_F(WindowTest, InputThatArrivesWhilePausedIsDropped) {
  struct Pause {
    const char* what;
    SDL_Event begin, end;
  } pauses[] = {
      {"minimised", WindowEvent(SDL_WINDOWEVENT_MINIMIZED), WindowEvent(SDL_WINDOWEVENT_RESTORED)},
      {"hidden", WindowEvent(SDL_WINDOWEVENT_HIDDEN), WindowEvent(SDL_WINDOWEVENT_SHOWN)},
  };
  for (const Pause& p : pauses) {
    Push(p.begin);
    Step();
    ASSERT_TRUE(window->Paused()) << p.what;
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
    Push(Mouse(SDL_MOUSEBUTTONUP, 10, 20));
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 77;
    finger.tfinger.x = finger.tfinger.y = 0.5f;
    Push(finger);
    window->PollEvents();
    Push(p.end);
    auto c = Step();
    EXPECT_FALSE(window->Paused()) << p.what;
    EXPECT_TRUE(c.empty()) << p.what << ": " << c.size() << " pointer changes came through";
    EXPECT_EQ(Input::TouchCount(), 0) << p.what;
  }
  // Once resumed, input flows again.
  Push(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
  EXPECT_EQ(Step().size(), 1u);
}

// Focus lost: motion and releases are dropped, as in any pause, but a press on the window
// resumes (without a window manager focus is never handed back) and is itself dropped; the
// next press goes through. A key press resumes too. A minimised window stays paused.
TEST_F(WindowTest, APressOnAWindowThatLostFocusResumesIt) {
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.fingerId = 77;
  finger.tfinger.x = finger.tfinger.y = 0.5f;
  struct Case {
    const char* what;
    SDL_Event press;
  } cases[] = {{"mouse", Mouse(SDL_MOUSEBUTTONDOWN, 10, 20)}, {"finger", finger}, {"key", KeyDown(SDLK_SPACE)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Input::Reset();
    Keyboard::Reset();
    Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    Step();
    ASSERT_TRUE(window->Paused());
    Push(Mouse(SDL_MOUSEMOTION, 30, 20));
    Push(Mouse(SDL_MOUSEBUTTONUP, 30, 20));
    EXPECT_TRUE(Step().empty());
    EXPECT_TRUE(window->Paused()) << "motion is no press";
    Push(c.press);
    EXPECT_TRUE(Step().empty()) << "the press that resumes is dropped";
    EXPECT_FALSE(window->Paused());
    EXPECT_FALSE(Keyboard::HasPending());
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
    EXPECT_EQ(Step().size(), 1u) << "the next press goes through";
    Push(Mouse(SDL_MOUSEBUTTONUP, 10, 20));
    Step();
  }
  Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  Push(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
  Push(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
  Step();
  EXPECT_TRUE(window->Paused()) << "minimised, a press does not resume";
}

// A window larger than the pixel budget gets a frame drawn in the budget and stretched over
// all of it, so no part of the window is left undrawn.
TEST_F(WindowTest, AFrameOverThePixelBudgetIsStretchedOverTheWholeWindow) {
  window->UpdateScreen(screen);
  std::string error;
  auto renderer = GlRenderer::Create({.target = GlRenderer::Target::Window, .quality = RenderQuality::Lean,
                                      .samples = 1, .shadowMapSize = 0, .programCache = {}, .pixelBudget = 16 * 16},
                                     &error);
  ASSERT_NE(renderer, nullptr) << error;
  const int w = screen.Width(), h = screen.Height();
  ASSERT_GT(w * h, 16 * 16);
  renderer->ClearOnly(w, h, {0, 1, 0, 1});
  EXPECT_EQ(renderer->DrawnSize(), FitTarget(w, h, 1 << 20, 16 * 16));
  auto frame = renderer->ReadPixels();
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->Width(), w);
  ASSERT_EQ(frame->Height(), h);
  for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {w / 2, h / 2}}) {
    const uint8_t* px = frame->PixelAt(x, y);
    EXPECT_EQ(px[1], 255) << x << "," << y;
    EXPECT_EQ(px[0], 0) << x << "," << y;
  }
}

// The size the frame is laid out and drawn for is the size of the surface GL really draws
// into. Without a window manager (and on the offscreen driver) a fullscreen toggle is never
// granted: SDL reports the display's size, the surface keeps its own.
TEST_F(WindowTest, TheScreenIsTheSurfaceReallyDrawnIntoAfterEveryToggle) {
  auto surface = [] {
    EGLint w = 0, h = 0;
    eglQuerySurface(eglGetCurrentDisplay(), eglGetCurrentSurface(EGL_DRAW), EGL_WIDTH, &w);
    eglQuerySurface(eglGetCurrentDisplay(), eglGetCurrentSurface(EGL_DRAW), EGL_HEIGHT, &h);
    return std::make_pair(static_cast<int>(w), static_cast<int>(h));
  };
  auto settle = [&] {
    window->PollEvents();
    window->UpdateScreen(screen);
  };
  for (const char* when : {"opened", "fullscreen", "windowed again", "fullscreen again"}) {
    if (std::string(when) != "opened") window->ToggleFullscreen();
    settle();
    auto [w, h] = surface();
    ASSERT_GT(w, 0) << when;
    EXPECT_EQ(screen.Width(), w) << when;
    EXPECT_EQ(screen.Height(), h) << when;
    // A click at the window's top-left is the top-left pixel of that surface.
    Input::Reset();
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 0, 0));
    Step();
    ASSERT_EQ(Input::TouchCount(), 1) << when;
    EXPECT_EQ(Input::GetTouch(0).position, (Vec2{0, static_cast<float>(h)})) << when;
    Push(Mouse(SDL_MOUSEBUTTONUP, 0, 0));
    Step();
  }
}

TEST_F(WindowTest, KeysAskForScreenshotsAndQuit) {
  SDL_Event k{};
  k.type = SDL_KEYDOWN;
  k.key.keysym.sym = SDLK_F12;
  Push(k);
  window->PollEvents();
  EXPECT_TRUE(window->TakeScreenshotRequest());
  EXPECT_FALSE(window->TakeScreenshotRequest()) << "once per press";
  k.key.repeat = 1;
  Push(k);
  window->PollEvents();
  EXPECT_FALSE(window->TakeScreenshotRequest()) << "key repeat is not another press";
  SDL_Event q{};
  q.type = SDL_QUIT;
  Push(q);
  window->PollEvents();
  EXPECT_TRUE(window->QuitRequested());
}

// Enter (either one), Space and Escape reach the game as key presses; the same keys held
// with Ctrl, Alt or the system key, their repeats and their releases do not, nor keys that
// come while the window is paused.
TEST_F(WindowTest, EnterSpaceAndEscapeBecomeKeyPresses) {
  struct Case {
    const char* what;
    SDL_Event event;
    std::vector<Key> keys;
  } cases[] = {
      {"Return", KeyDown(SDLK_RETURN), {Key::Enter}},
      {"keypad Enter", KeyDown(SDLK_KP_ENTER), {Key::Enter}},
      {"Space", KeyDown(SDLK_SPACE), {Key::Space}},
      {"Escape", KeyDown(SDLK_ESCAPE), {Key::Escape}},
      {"M (mute)", KeyDown(SDLK_m), {Key::Mute}},
      {"Ctrl+M", KeyDown(SDLK_m, KMOD_LCTRL), {}},
      {"Shift+Space", KeyDown(SDLK_SPACE, KMOD_LSHIFT), {Key::Space}},
      {"Alt+Enter (fullscreen)", KeyDown(SDLK_RETURN, KMOD_LALT), {}},
      {"Ctrl+Escape", KeyDown(SDLK_ESCAPE, KMOD_LCTRL), {}},
      {"a repeat", KeyDown(SDLK_RETURN, KMOD_NONE, 1), {}},
      {"another key", KeyDown(SDLK_a), {}},
      {"F12", KeyDown(SDLK_F12), {}},
  };
  for (const Case& c : cases) {
    Push(c.event);
    EXPECT_EQ(Keys(), c.keys) << c.what;
  }
  SDL_Event up = KeyDown(SDLK_RETURN);
  up.type = SDL_KEYUP;
  Push(up);
  EXPECT_TRUE(Keys().empty()) << "a release";
  Push(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
  Push(KeyDown(SDLK_ESCAPE));
  EXPECT_TRUE(Keys().empty()) << "while minimised";
  Push(WindowEvent(SDL_WINDOWEVENT_RESTORED));
  Push(KeyDown(SDLK_ESCAPE));
  EXPECT_EQ(Keys(), std::vector<Key>{Key::Escape}) << "once restored";
  window->TakeScreenshotRequest();
}

// The window is titled and given its icon as the app says (the icon is a content picture).
TEST_F(WindowTest, TheWindowCarriesTheAppsTitleAndIcon) {
  window.reset();
  poise_test::TempContent content;
  std::string error;
  ASSERT_TRUE(WritePng(content.Root() / "Icon.png", Picture(2, 2, std::vector<uint8_t>(16, 200)), &error)) << error;
  AppInfo::SetTitle("시험 창 제목");
  AppInfo::SetIconPath("Icon");
  poise_test::ErrorLines errors;
  window = Window::Open({}, &error);
  ASSERT_NE(window, nullptr) << error;
  EXPECT_EQ(errors.lines, std::vector<std::string>{});
  SDL_Window* sdl = SDL_GL_GetCurrentWindow();
  ASSERT_NE(sdl, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(sdl), "시험 창 제목");

  // A missing icon is a content fault with its line; the window opens all the same.
  window.reset();
  AppInfo::SetIconPath("NoSuchIcon");
  window = Window::Open({}, &error);
  ASSERT_NE(window, nullptr) << error;
  EXPECT_EQ(errors.lines.size(), 1u);
  EXPECT_TRUE(errors.Contains("NoSuchIcon")) << ::testing::PrintToString(errors.lines);
  AppInfo::SetTitle("");
  EXPECT_EQ(AppInfo::Title(), AppInfo::Name()) << "without a title of its own the window says the name";
  AppInfo::SetIconPath("");
}

}  // namespace
