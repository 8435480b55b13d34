// The window loop itself (AppRunner in a window on SDL's offscreen video driver, which
// needs no display): it presents only frames that changed, and that never leaves a stale
// picture: a change made after an idle second is in the very next frame.
#include <cstdlib>
#include <vector>
#include <thread>
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "platform/app/AppRunner.h"
#include "platform/camera/Camera.h"
#include "platform/core/Time.h"
#include "platform/render/EglContext.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PictureIo.h"
#include "support/LogCapture.h"
#include "tests/support/TempFiles.h"

using namespace platform;

namespace {

// Turns its mesh blue in one given frame.
class TurnBlueAt : public Component {
 public:
  int64_t frame = 0;
  void Update() override {
    if (GetEngine().GetTime().FrameCount() == frame) GetComponent<MeshRenderer>()->Tint = {0.1f, 0.2f, 0.9f, 1};
  }
};

TEST(WindowLoopTest, AnIdleWindowShowsAChangeInTheFrameItHappens) {
  setenv("LP_NATIVE_VECTOR_WIDTH", "128", 0);
  std::string error;
  // Keeps Mesa's driver loaded between the windows of this program (see WindowTest).
  auto keepDriver = EglContext::Create(&error);
  testsupport::ScopedEnv driver("SDL_VIDEODRIVER", std::string("offscreen"));
  testsupport::TempDir tmp;
  testsupport::ScopedEnv cache("XDG_CACHE_HOME", tmp.Path().string());
  const auto shot = tmp.Path() / "last.png";
  poise_test::LogRecorder log;
  int code = AppRunner::Run({.headless = false, .frames = 72, .screenshot = shot.string()}, [](Engine& engine) {
    Scene& s = engine.ActiveScene();
    SceneObject* cam = s.CreateObject("Camera");
    cam->Node().SetPosition({0, 0, -4});
    cam->AddComponent<Camera>()->BackgroundColor = Color::Black();
    SceneObject* box = s.CreateObject("Box");
    box->AddComponent<MeshRenderer>()->Tint = {0.9f, 0.1f, 0.1f, 1};
    box->AddComponent<TurnBlueAt>()->frame = 72;  // the last frame, after 71 idle ones
    return true;
  });
  ASSERT_EQ(code, 0) << "see the log";
  EXPECT_EQ(log.CountContaining("[AppRunner] first frame after "), 1);
  EXPECT_EQ(log.CountContaining("[GlRenderer] "), 1);
  auto picture = DecodePngFile(shot, &error);
  ASSERT_NE(picture, nullptr) << error;
  const uint8_t* centre = picture->PixelAt(picture->Width() / 2, picture->Height() / 2);
  EXPECT_GT(centre[2], 100) << "blue, as in the frame it turned: " << int(centre[0]) << "," << int(centre[1]) << ","
                            << int(centre[2]);
  EXPECT_LT(centre[0], 60);
}

// Records each frame's time step; some frames are slow, as on a loaded machine.
class StepRecorder : public Component {
 public:
  std::vector<float>* steps = nullptr;
  void Update() override {
    steps->push_back(GetEngine().GetTime().UnscaledDeltaTime());
    if (GetEngine().GetTime().FrameCount() % 4 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
};

// With steady frames a window advances the game by the headless frame time each frame,
// however long the frame took (the built-in player counts frames; by the clock, a slow
// frame moved the pieces further than the player's gesture meant); without, by the time
// that passed.
TEST(WindowLoopTest, SteadyFramesAdvanceTheGameByOneFrameTimeEachWhateverTheClock) {
  setenv("LP_NATIVE_VECTOR_WIDTH", "128", 0);
  std::string error;
  auto keepDriver = EglContext::Create(&error);
  testsupport::ScopedEnv driver("SDL_VIDEODRIVER", std::string("offscreen"));
  testsupport::TempDir tmp;
  testsupport::ScopedEnv cache("XDG_CACHE_HOME", tmp.Path().string());
  poise_test::LogRecorder log;
  for (bool steady : {true, false}) {
    SCOPED_TRACE(steady ? "steady" : "by the clock");
    std::vector<float> steps;
    int code = AppRunner::Run({.headless = false, .frames = 12, .screenshot = {}, .steadyFrames = steady},
                              [&](Engine& engine) {
                                SceneObject* o = engine.ActiveScene().CreateObject("Recorder");
                                o->AddComponent<StepRecorder>()->steps = &steps;
                                return true;
                              });
    ASSERT_EQ(code, 0);
    ASSERT_GE(steps.size(), 10u);
    int slow = 0;
    for (size_t i = 1; i < steps.size(); ++i) {
      if (steady) {
        EXPECT_FLOAT_EQ(steps[i], 1.0f / 60.0f) << "frame " << i;
      }
      slow += steps[i] > 0.035f ? 1 : 0;
    }
    if (!steady) {
      EXPECT_GE(slow, 2) << "the slow frames are seen by the clock";
    }
  }
}

}  // namespace
