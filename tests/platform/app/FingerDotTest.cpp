// The soft dot of a scripted finger, through the real frame path with the null renderer:
// drawn over everything where the finger is, larger and darker while it presses, faint where
// it was lifted, and not at all unless asked for; its moves draw new frames.
#include <gtest/gtest.h>

#include "platform/app/Engine.h"
#include "platform/app/FrameServices.h"
#include "platform/core/Screen.h"
#include "platform/render/Picture.h"
#include "platform/render/Renderer.h"
#include "support/UiTree.h"

using namespace platform;

namespace {

struct Dot {
  Vec2 centre;
  float size = 0;
  float alpha = 0;
};

class FingerDotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SceneObject* canvas = poise_test::MakeCanvas(engine.ActiveScene());
    poise_test::MakeImage(engine.ActiveScene(), canvas, "Image", {0, 0}, {100, 100});
    services.SetRenderer(&null);
  }
  // The dots of the last frame drawn: the quads after the UI's own, with the dot's picture.
  std::vector<Dot> Dots() const {
    std::vector<Dot> out;
    for (const UiQuad& q : services.DrawList().quads)
      if (q.picture && q.picture->Name() == "finger dot")
        out.push_back({(q.pos[0] + q.pos[2]) * 0.5f, q.pos[2].x - q.pos[0].x, q.color.a});
    return out;
  }
  Engine engine;
  FrameServices services{engine};
  NullRenderer null;
};

TEST_F(FingerDotTest, AScriptedFingerShowsWhereItIsAndPressesThere) {
  services.Script().Down(0, {200, 300}).Wait(3).MoveTo(0, {260, 340}).Wait(3).Up(0);
  engine.RunFrames(2);
  EXPECT_TRUE(Dots().empty()) << "not unless asked for";

  services.SetShowScriptFingers(true);
  const long before = null.Stats().frames;
  engine.RunFrames(1);
  EXPECT_EQ(null.Stats().frames, before + 1) << "showing the dot is a change of the picture";
  ASSERT_EQ(Dots().size(), 1u);
  const Dot pressed = Dots()[0];
  EXPECT_EQ(pressed.centre, (Vec2{200, 300}));
  EXPECT_EQ(services.DrawList().quads.back().picture->Name(), "finger dot") << "over everything";
  engine.RunFrames(3);
  ASSERT_EQ(Dots().size(), 1u);
  EXPECT_EQ(Dots()[0].centre, (Vec2{260, 340})) << "it follows the finger";
  engine.RunFrames(3);
  ASSERT_EQ(Dots().size(), 1u);
  const Dot lifted = Dots()[0];
  EXPECT_EQ(lifted.centre, (Vec2{260, 340})) << "where it was lifted";
  EXPECT_LT(lifted.size, pressed.size);
  EXPECT_LT(lifted.alpha, pressed.alpha);
  // About a finger wide: 9 mm at the display's density (48 px where it tells none).
  const float dpi = engine.GetScreen().Dpi();
  const float finger = dpi > 0 ? 9.0f / 25.4f * dpi : 48.0f;
  EXPECT_NEAR(pressed.size, 1.1f * finger, 1);
}

}  // namespace
