#pragma once
// Runs the engine as the executable does: in a window, or headless at a fixed frame time.
// A headless run with a screenshot renders its last frame offscreen (EGL, no display
// needed) and writes it as a PNG; in a window F12 writes one to the pictures folder.
// Sound: a window plays on the default device unless POISE_NO_SOUND=1; a headless run is
// silent; either writes its sound to a file instead when given one (`audioFile`).
#include <functional>
#include <string>

#include "platform/app/Engine.h"

namespace platform {

struct RunOptions {
  bool headless = false;
  int frames = -1;  // -1: headless runs do 600 frames, a window runs until it is closed
  std::string screenshot;
  // The screen of a headless run, in pixels (0: the headless default, 720 x 1280).
  int width = 0, height = 0;
  // A window ticks the headless frame time each frame instead of the time that passed: a
  // player that counts frames (the built-in one) then meets the same game in a window as
  // headless, whatever the machine's pace. The frames are still shown at the display's.
  bool steadyFrames = false;
  // Where the run's sound goes instead of a device: a WAV file rendered frame by frame.
  std::string audioFile = {};
  // The player's window settings (a headless run has no window to apply them to).
  float uiScale = 0;
  bool fullscreen = false;
};

class AppRunner {
 public:
  static constexpr int kDefaultHeadlessFrames = 600;
  // Makes the engine, calls `setup` (content, first scene) once the window or the
  // offscreen context exists, and runs. Returns the exit status: 0 ok, 1 runtime failure
  // (no display without --headless, no offscreen context, a scene that did not load, an
  // unwritable screenshot). A headless run stops at the frame in which a scene failed.
  static int Run(const RunOptions& options, const std::function<bool(Engine&)>& setup);

  // Writes a frame as an opaque PNG; logs the path, or an error line naming it.
  static bool SaveScreenshot(const class Picture& frame, const std::string& path);
  // Where a run's sound goes, from its options and the environment.
  static AudioOptions AudioFor(const RunOptions& options);
};

}  // namespace platform
