#pragma once
// Tests that go through the real window's event path: a window on SDL's offscreen driver,
// asked for by name, so no display is needed.
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/app/Window.h"
#include "platform/render/EglContext.h"

namespace testsupport {

// `Base` is the fixture the window tests build on (the plain test by default). The suite keeps
// Mesa's driver loaded for its whole run (one EGL context), so that the leak checker can tell
// the driver's process-long allocations from ours.
template <class Base = ::testing::Test>
class OffscreenWindowTest : public Base {
 protected:
  static void SetUpTestSuite() {
    setenv("LP_NATIVE_VECTOR_WIDTH", "128", 0);
    std::string error;
    keepDriver = platform::EglContext::Create(&error).release();
  }
  static void TearDownTestSuite() {
    delete keepDriver;
    keepDriver = nullptr;
  }

  void OpenWindow() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    window = platform::Window::Open({}, &error);
    ASSERT_NE(window, nullptr) << error;
  }
  void CloseWindow() {
    window.reset();
    unsetenv("SDL_VIDEODRIVER");
  }

  std::unique_ptr<platform::Window> window;

 private:
  static inline platform::EglContext* keepDriver = nullptr;
};

}  // namespace testsupport
