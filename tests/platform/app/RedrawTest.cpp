// Frames are drawn only when they would look different from the one drawn last
// (FrameServices with FrameKey), through the real frame path with the null renderer: an
// idle scene draws nothing, each kind of change draws exactly one frame, and anything
// that keeps moving keeps frames coming.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/app/Engine.h"
#include "platform/app/FrameServices.h"
#include "platform/camera/Camera.h"
#include "platform/core/Screen.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/routine/Routine.h"
#include "platform/ui/UiGradient.h"
#include "support/UiTree.h"

using namespace platform;

namespace {

// Holds one lit scene with a camera, a mesh and a UI of gradient, image and label. SetUp runs no
// frame, so a test's first DrawsOver also counts the first frame of the scene; tests that measure
// a change draw that frame beforehand.
class RedrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scene& s = engine.ActiveScene();
    SceneObject* cam = s.CreateObject("Camera");
    cam->Node().SetPosition({0, 2, -8});
    camera = cam->AddComponent<Camera>();
    light = s.CreateObject("Sun")->AddComponent<DirectionalLight>();
    box = s.CreateObject("Box")->AddComponent<MeshRenderer>();
    SceneObject* canvas = poise_test::MakeCanvas(s);
    background = poise_test::MakeRect(s, canvas, "Background", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0})
                     ->AddComponent<UiGradient>();
    // Both alphas stay below 1 so that the 3D pass is part of the frame. With an opaque background
    // the mesh, light and camera cases further down would draw nothing and fail.
    background->Top = background->Bottom = {0.2f, 0.3f, 0.4f, 0.5f};  // the scene shows through
    image = poise_test::MakeImage(s, canvas, "Image", {0, 0}, {100, 100})->GetComponent<UiImage>();
    SceneObject* label = poise_test::MakeRect(s, canvas, "Label", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
    text = label->AddComponent<UiText>();
    text->Text = "균형";
    services.SetRenderer(&null);
  }

  // Frames drawn over the next `frames` frames.
  long DrawsOver(int frames) {
    // The frame counter is a running total, so the difference is taken. It is read from the
    // fixture's own renderer; a test that attaches another one has to read that one's Stats
    // itself.
    long before = null.Stats().frames;
    engine.RunFrames(frames);
    return null.Stats().frames - before;
  }

  // services is built on engine, so engine has to be declared before it. The component pointers
  // below are filled in by SetUp and belong to objects of the engine's scene.
  Engine engine;
  FrameServices services{engine};
  NullRenderer null;
  Camera* camera = nullptr;
  DirectionalLight* light = nullptr;
  MeshRenderer* box = nullptr;
  UiGradient* background = nullptr;
  UiImage* image = nullptr;
  UiText* text = nullptr;
};

TEST_F(RedrawTest, AnUnchangedFrameIsDrawnOnceAndThenNotAgain) {
  EXPECT_EQ(DrawsOver(1), 1);
  EXPECT_TRUE(services.FrameDrawn());
  // Unlike the frame counter, the mesh count describes the last frame drawn and does not add up:
  // it is still 1 after the second visible frame of the opaque UI test.
  EXPECT_EQ(null.Stats().meshes, 1);
  EXPECT_EQ(null.Stats().uiQuads, 2 + 2) << "gradient, image and two glyphs";
  EXPECT_EQ(DrawsOver(120), 0) << "two idle seconds";
  EXPECT_FALSE(services.FrameDrawn());
}

TEST_F(RedrawTest, EachKindOfChangeDrawsExactlyOneFrame) {
  struct Case {
    const char* name;
    std::function<void()> change;
    long draws = 1;
  };
  auto other = std::make_shared<Picture>(2, 2, std::vector<uint8_t>(16, 200));
  // The cases share one scene and run in this order, so changes pile up. "mesh shown again" needs
  // "mesh hidden" right before it, and the image is hidden after its other cases have run. A new
  // case has to differ from what the earlier ones left behind, or it draws nothing.
  const Case cases[] = {
      {"node moved", [&] { box->Node().SetPosition({0.5f, 0, 0}); }},
      {"node turned", [&] { box->Node().SetEulerAngles({0, 30, 0}); }},
      {"node scaled", [&] { box->Node().SetLocalScale({2, 1, 1}); }},
      {"mesh colour", [&] { box->Tint = {1, 0, 0, 1}; }},
      {"mesh size", [&] { box->Size = {2, 2, 2}; }},
      {"mesh shape", [&] { box->Shape = MeshShape::Sphere; }},
      {"mesh picture", [&] { box->Texture = other; }},
      {"mesh shadow", [&] { box->CastShadows = false; }},
      {"mesh hidden", [&] { box->GetObject().SetActive(false); }},
      {"mesh shown again", [&] { box->GetObject().SetActive(true); }},
      {"mesh added", [&] { engine.ActiveScene().CreateObject("Second")->AddComponent<MeshRenderer>(); }},
      {"light intensity", [&] { light->Intensity = 0.5f; }},
      {"light turned", [&] { light->Node().SetEulerAngles({20, 10, 0}); }},
      {"light shadows", [&] { light->Shadows = false; }},
      {"camera moved", [&] { camera->Node().SetPosition({0, 3, -8}); }},
      {"camera field of view", [&] { camera->FieldOfView = 40; }},
      {"camera orthographic", [&] { camera->Orthographic = true; }},
      {"camera background", [&] { camera->BackgroundColor = {0, 0, 0, 1}; }},
      {"camera sky", [&] { camera->SkyColor = {0.5f, 0.6f, 0.9f, 1}; }},
      {"camera haze", [&] { camera->HazeEnd = 40; }},
      {"gradient colour", [&] { background->Bottom = {0.2f, 0.2f, 0.2f, 1}; }},
      {"image colour", [&] { image->Tint = {0, 1, 0, 1}; }},
      {"image picture", [&] { image->Image = other; }},
      {"element size", [&] { image->GetObject().GetComponent<UiRect>()->Size = {80, 80}; }},
      {"element turned", [&] { image->Node().SetEulerAngles({0, 0, 10}); }},
      {"element hidden", [&] { image->GetObject().SetActive(false); }},
      {"text", [&] { text->Text = "퍼즐"; }},
      {"text colour", [&] { text->Tint = {1, 1, 0, 1}; }},
      {"text size", [&] { text->FontSize = 40; }},
      {"screen size", [&] { engine.GetScreen().SetSize(1280, 720); }},
      {"a value set to what it already is", [&] { box->Node().SetPosition(box->Node().Position()); }, 0},
      {"a colour set to what it already is", [&] { image->Tint = Color(image->Tint); }, 0},
  };
  EXPECT_EQ(DrawsOver(2), 1);
  for (const Case& c : cases) {
    // Three idle frames show that the previous change has settled. The assertion ends the test
    // here, since a late frame would otherwise be counted for the wrong case.
    ASSERT_EQ(DrawsOver(3), 0) << "idle before: " << c.name;
    c.change();
    // Over four frames a count of 0 means the change went unnoticed, and more than 1 means the
    // frame kept being taken as different although nothing moved any more.
    EXPECT_EQ(DrawsOver(4), c.draws) << c.name;
  }
}

TEST_F(RedrawTest, ARequestedRedrawDrawsOneFrameAndRenderNowAlwaysDraws) {
  // Takes the scene's first frame out of the count; otherwise the frame drawn below could be that
  // one and not the requested one.
  DrawsOver(1);
  services.RequestRedraw();
  EXPECT_EQ(DrawsOver(5), 1);
  long before = null.Stats().frames;
  // Nothing has changed between the two calls, and both draw. They run no engine frames, so the
  // counter is read directly here.
  services.RenderNow(engine);
  services.RenderNow(engine);
  EXPECT_EQ(null.Stats().frames - before, 2);
  EXPECT_EQ(DrawsOver(5), 0) << "what RenderNow drew counts as the last frame";
  NullRenderer another;
  services.SetRenderer(&another);
  engine.RunFrames(3);
  EXPECT_EQ(another.Stats().frames, 1) << "a new renderer draws its first frame";
}

// The lobby over the stage: a full-screen opaque UI hides the 3D pass, which is then left
// out of the frame, and what moves behind it draws nothing.
TEST_F(RedrawTest, WhatAnOpaqueScreenOfUiHidesIsNeitherDrawnNorCompared) {
  background->Top = background->Bottom = {0.9f, 0.9f, 0.8f, 1};
  EXPECT_EQ(DrawsOver(1), 1);
  EXPECT_EQ(null.Stats().meshes, 0) << "hidden behind the UI";
  // Both changes would draw a frame if the scene were visible. They come out with the next visible
  // frame, which the lower alpha below brings about.
  box->Node().SetPosition({1, 0, 0});
  camera->BackgroundColor = {1, 0, 0, 1};
  EXPECT_EQ(DrawsOver(5), 0);
  background->Bottom.a = 0.99f;
  EXPECT_EQ(DrawsOver(5), 1) << "a UI that lets the scene through shows it";
  EXPECT_EQ(null.Stats().meshes, 1);
  background->Bottom.a = 1;
  // Alpha is back to 1, so the size alone decides now. The rect is anchored to the full canvas,
  // and a Size of -2 makes it 2 narrower, 1 on the left and 1 on the right.
  background->GetObject().GetComponent<UiRect>()->Size = {-2, 0};  // a pixel short of each side
  EXPECT_EQ(DrawsOver(5), 1);
  EXPECT_EQ(null.Stats().meshes, 1) << "nor one that leaves an edge uncovered";
}

// The loop has no end of its own, so whoever starts it has to stop it. It keeps a reference to the
// node and a pointer to the counter, and both must outlive its last step.
Routine Sway(SceneNode& node, int* steps) {
  for (;;) {
    node.SetPosition(node.Position() + Vec3{0.01f, 0, 0});
    ++*steps;
    co_await NextFrame{};
  }
}

// Something that moves every frame keeps every frame drawn; once it stops, so do they.
TEST_F(RedrawTest, WhateverKeepsMovingKeepsFramesDrawn) {
  DrawsOver(1);
  int steps = 0;
  // StartRoutine runs the body up to its first co_await, which makes steps 1 before any frame.
  // Thirty frames then add one step each, giving 31.
  RoutineHandle h = box->StartRoutine(Sway(box->Node(), &steps));
  EXPECT_EQ(DrawsOver(30), 30);
  EXPECT_EQ(steps, 31) << "its first step ran when it started";
  box->StopRoutine(h);
  EXPECT_EQ(DrawsOver(30), 0);
}

TEST_F(RedrawTest, AFallingBodyIsDrawnWhileItMovesAndNoLongerOnceItSleeps) {
  Scene& s = engine.ActiveScene();
  SceneObject* floor = s.CreateObject("Floor");
  // Centre at -0.5 and height 1 put the top of the floor at y = 0. The floor has a collider but no
  // renderer, so it adds nothing to the picture.
  floor->Node().SetPosition({0, -0.5f, 0});
  floor->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
  box->Node().SetPosition({0, 3, 0});
  auto* body = box->GetObject().AddComponent<PhysicsBody>();
  box->GetObject().AddComponent<BoxCollider>();
  DrawsOver(1);

  // At 60 frames a second and 50 steps a second, a frame without a step shows nothing new.
  long draws = 0, framesWithAStep = 0;
  // One frame at a time, so that a draw can be matched with a move. Sixty frames hold about 50
  // steps, leaving some ten frames without one; the bound of 45 below leaves a little room.
  for (int i = 0; i < 60; ++i) {
    Vec3 before = box->Node().Position();
    draws += DrawsOver(1);
    framesWithAStep += box->Node().Position() != before ? 1 : 0;
  }
  EXPECT_GE(framesWithAStep, 45);
  EXPECT_EQ(draws, framesWithAStep) << "every frame in which the body moved, and no other";
  // Waits at most 1200 frames, 20 seconds of game time, so a body that never falls asleep fails
  // the assertion below and does not hang the test.
  for (int i = 0; i < 60 * 20 && !body->IsSleeping(); ++i) engine.RunFrames(1);
  ASSERT_TRUE(body->IsSleeping());
  EXPECT_EQ(DrawsOver(60), 0) << "a body at rest costs no frames";
}

}  // namespace
