#include "platform/app/AppRunner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/app/CacheCheck.h"
#include "platform/app/FrameServices.h"
#include "platform/app/LaunchClock.h"
#include "platform/app/ReplaySession.h"
#include "platform/app/UserDirs.h"
#include "platform/app/Window.h"
#include "platform/core/AppInfo.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/render/EglContext.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/PictureIo.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Straight to stderr, headed by the app's name: these come before (or instead of) a run.
void Say(const std::string& text) { std::fprintf(stderr, "%s: %s\n", AppInfo::Name().c_str(), text.c_str()); }

// Decided once, before the first GL context (CacheCheck.h).
std::filesystem::path ProgramCacheDir() {
  static const CachePlan plan = [] {
    auto dir = CacheDir();
    return PrepareCaches(dir.empty() ? dir : dir / "programs");
  }();
  return plan.programs;
}

// Until `deadline`, or until an event arrives: a touch must not wait for the next frame.
void WaitForFrame(Window& window, Clock::time_point deadline) {
  for (;;) {
    auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
    if (ms < 1) {
      std::this_thread::sleep_until(deadline);
      return;
    }
    if (window.WaitForEvent(static_cast<int>(ms))) return;
  }
}

int RunHeadless(const RunOptions& o, const std::function<bool(Engine&)>& setup) {
  // The context comes first so that a run that cannot end in its screenshot fails at once.
  std::unique_ptr<EglContext> context;
  std::unique_ptr<GlRenderer> renderer;
  if (!o.screenshot.empty()) {
    std::string error;
    const auto programCache = ProgramCacheDir();
    context = EglContext::Create(&error);
    if (context) renderer = GlRenderer::Create({.programCache = programCache}, &error);
    if (!renderer) {
      Say("cannot render offscreen for --screenshot: " + error);
      return 1;
    }
  }
  Engine engine({.headless = true, .audio = AppRunner::AudioFor(o)});
  engine.GetScreen().SetSize(o.width > 0 ? o.width : Screen::kHeadlessWidth,
                             o.height > 0 ? o.height : Screen::kHeadlessHeight);
  FrameServices services(engine);
  if (!setup(engine)) return 1;
  int frames = o.frames < 0 ? AppRunner::kDefaultHeadlessFrames : o.frames;
  // Only the last frame is drawn: the rest of the run needs no pixels. Nothing runs on in a
  // scene that did not load.
  int ran = 0;
  const int unseen = renderer ? frames - 1 : frames;
  for (; ran < unseen && !engine.QuitRequested() && !engine.SceneLoadFailed(); ++ran) engine.RunFrames(1);
  if (engine.SceneLoadFailed()) return 1;
  if (!renderer) return 0;
  services.SetRenderer(renderer.get());
  if (frames > 0 && !engine.QuitRequested()) engine.RunFrames(1);
  else services.RenderNow(engine);
  if (engine.SceneLoadFailed()) return 1;
  services.SetRenderer(nullptr);
  auto frame = renderer->ReadPixels();
  if (!frame) {
    Say("nothing was rendered for --screenshot");
    return 1;
  }
  return AppRunner::SaveScreenshot(*frame, o.screenshot) ? 0 : 1;
}

int RunWindow(const RunOptions& o, const std::function<bool(Engine&)>& setup) {
  std::string error;
  const auto programCache = ProgramCacheDir();
  auto window = Window::Open({.title = nullptr, .uiScale = o.uiScale, .fullscreen = o.fullscreen}, &error);
  if (!window) {
    Say("cannot open a window: " + error + "\nRun with --headless to play without a display.");
    return 1;
  }
  auto renderer = GlRenderer::Create({.target = GlRenderer::Target::Window, .programCache = programCache}, &error);
  if (!renderer) {
    Say("cannot draw in the window: " + error);
    return 1;
  }
  Log::Infof("[Window] {}", window->Description());
  Log::Infof("[GlRenderer] {}", renderer->Description());
  Engine engine({.headless = false, .audio = AppRunner::AudioFor(o)});
  engine.SetDisplay(window.get());
  // What the scene loaded by `setup` lays itself out for.
  window->UpdateScreen(engine.GetScreen());
  FrameServices services(engine);
  services.SetRenderer(renderer.get());
  if (!setup(engine)) return 1;

  int frame = 0;
  bool paused = false, presented = false;
  auto last = Clock::now();
  std::shared_ptr<Picture> lastFrame;
  while (!window->QuitRequested() && !engine.QuitRequested() && (o.frames < 0 || frame < o.frames)) {
    // While paused nothing runs; wait for events instead of spinning.
    window->PollEvents(paused ? 250 : 0);
    if (window->Paused() != paused) {
      paused = window->Paused();
      engine.NotifyPause(paused);
      last = Clock::now();  // the time away is not game time
    }
    window->UpdateScreen(engine.GetScreen());
    if (paused) {
      if (window->TakeExposed()) {
        services.RenderNow(engine);
        window->Swap();
      }
      continue;
    }
    // A frame that looks like the last one is not drawn, except when the window lost its
    // picture or the frame is to be read back: after a swap the back buffer holds nothing.
    if (window->TakeExposed()) services.RequestRedraw();
    bool wantShot = window->TakeScreenshotRequest();
    bool lastOfRun = o.frames >= 0 && frame + 1 >= o.frames;
    bool readBack = wantShot || (!o.screenshot.empty() && lastOfRun);
    if (readBack) services.RequestRedraw();
    auto now = Clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    if (o.steadyFrames) engine.RunFrames(1);
    else engine.Tick(std::clamp(dt, 0.0f, 0.25f));
    ++frame;
    if (services.FrameDrawn()) {
      if (readBack) {
        // Read before the swap: afterwards the back buffer's content is undefined.
        if (auto pixels = renderer->ReadPixels()) {
          if (wantShot) {
            auto dir = PicturesDir();
            std::error_code ec;
            std::filesystem::create_directories(dir, ec);
            AppRunner::SaveScreenshot(*pixels, FreshScreenshotPath(dir).string());
          }
          lastFrame = pixels;
        }
      }
      window->Swap();
      if (!presented) Log::Infof("[AppRunner] first frame after {:.0f} ms", MillisecondsSinceLaunch());
      presented = true;
    }
    // The frame limiter: vsync may be missing or refused, a frame that was not drawn is not
    // swapped, and an idle game must not spin. Input cuts the wait short.
    int fps = engine.GetTime().TargetFrameRate() > 0 ? engine.GetTime().TargetFrameRate() : 60;
    auto deadline = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    // A replay runs through what comes before its attempt as fast as it can.
    if (!engine.Replays().FastForward()) WaitForFrame(*window, deadline);
  }
  if (!o.screenshot.empty()) {
    if (!lastFrame) {
      services.RenderNow(engine);
      lastFrame = renderer->ReadPixels();
    }
    if (!lastFrame || !AppRunner::SaveScreenshot(*lastFrame, o.screenshot)) return 1;
  }
  return engine.SceneLoadFailed() ? 1 : 0;
}

}  // namespace

bool AppRunner::SaveScreenshot(const Picture& frame, const std::string& path) {
  std::string error;
  if (!WritePng(path, frame, &error, true)) {
    Log::Errorf("[AppRunner.SaveScreenshot] {}: {}", path, error);
    return false;
  }
  Log::Infof("[AppRunner.SaveScreenshot] screenshot saved to {}", path);
  return true;
}

AudioOptions AppRunner::AudioFor(const RunOptions& o) {
  AudioOptions a;
  if (!o.audioFile.empty()) {
    a.output = AudioOptions::Output::File;
    a.file = o.audioFile;
    return a;
  }
  const char* off = std::getenv("POISE_NO_SOUND");
  if (off && std::string(off) == "1") a.offReason = "POISE_NO_SOUND=1";
  else if (o.headless) a.offReason = "headless";
  else a.output = AudioOptions::Output::Device;
  return a;
}

int AppRunner::Run(const RunOptions& o, const std::function<bool(Engine&)>& setup) {
  return o.headless ? RunHeadless(o, setup) : RunWindow(o, setup);
}

}  // namespace platform
