/*
 * Runs whole frames through FrameServices with a NullRenderer attached and reads its counters to
 * learn what would have been drawn. One scene is changed between frames: first it has no camera,
 * then a camera and one of its two meshes inactive, and last the renderer is detached.
 */
#include <gtest/gtest.h>

#include "platform/app/Engine.h"
#include "platform/app/FrameServices.h"
#include "platform/camera/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "support/UiTree.h"

using namespace platform;

namespace {

// Headless runs and tests draw through the null renderer: same frame path, no GPU.
TEST(NullRendererTest, SeesWhatAFrameWouldDraw) {
  Engine engine;
  FrameServices services(engine);
  NullRenderer null;
  services.SetRenderer(&null);
  Scene& scene = engine.ActiveScene();
  scene.CreateObject("a")->AddComponent<MeshRenderer>();
  SceneObject* b = scene.CreateObject("b");
  b->AddComponent<MeshRenderer>();
  SceneObject* canvas = poise_test::MakeCanvas(scene);
  poise_test::MakeImage(scene, canvas, "Image", {0, 0}, {10, 10});
  SceneObject* hidden = poise_test::MakeImage(scene, canvas, "Hidden", {0, 0}, {10, 10});
  hidden->SetActive(false);

  engine.RunFrames(1);
  EXPECT_EQ(null.Stats().frames, 1);
  EXPECT_EQ(null.Stats().meshes, 0) << "nothing is seen without a camera";
  EXPECT_EQ(null.Stats().uiQuads, 1) << "the UI is drawn all the same; hidden images are not";

  scene.CreateObject("Camera")->AddComponent<Camera>();
  b->SetActive(false);
  engine.RunFrames(1);
  EXPECT_EQ(null.Stats().meshes, 1);
  // The counters belong to the NullRenderer itself, so they can still be read once it is detached,
  // and frames must stay at 2.
  services.SetRenderer(nullptr);
  engine.RunFrames(1);
  EXPECT_EQ(null.Stats().frames, 2) << "without a renderer nothing is drawn";
}

}  // namespace
