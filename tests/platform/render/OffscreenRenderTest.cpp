// Real frames through OpenGL ES 3 on Mesa's llvmpipe, offscreen: what they show.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/app/Engine.h"
#include "platform/app/FrameServices.h"
#include "platform/camera/Camera.h"
#include "platform/core/Screen.h"
#include "platform/render/EglContext.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PictureIo.h"
#include "support/UiTree.h"
#include "tests/platform/render/OffscreenFixture.h"

using namespace platform;
using namespace render_test;

namespace {

// The fixture's members are protected, so the tests reach them as subclasses while
// BuildGoldenScene, a free function, cannot; that is why it is handed the scene as an argument.
class OffscreenRenderTest : public render_test::OffscreenTest {};

// The scene of the golden image: lit boxes with a shadow, a sphere, a textured crate, a
// sky behind them and haze on the far edge of the table, and UI (a panel, an image with a
// picture), as the one-sample renderer draws it, its edges through the edge filter.
// Made again when the one-sample path gained the edge filter and the camera its sky and
// haze (every outline of the 3D pass smoothed, a new background), and again when boxes
// gained their lit edges and the ambient light more from above than from below (every box
// edge brighter, tops lighter and undersides darker).
void BuildGoldenScene(OffscreenRenderTest& t, Scene& scene) {
  (void)t;
  SceneObject* cam = scene.CreateObject("Camera");
  cam->Node().SetPosition({0, 2.5f, -7});
  cam->Node().SetEulerAngles({15, 0, 0});
  auto* camera = cam->AddComponent<Camera>();
  camera->BackgroundColor = Color::FromRgb(0xdfe7ee);
  camera->SkyColor = Color::FromRgb(0x6f9fd0);
  camera->HazeStart = 9;
  camera->HazeEnd = 30;
  SceneObject* sun = scene.CreateObject("Sun");
  sun->Node().SetEulerAngles({50, -30, 0});
  sun->AddComponent<DirectionalLight>();
  auto box = [&](Vec3 p, Vec3 s, uint32_t rgb, Vec3 e, MeshShape shape = MeshShape::Box) {
    SceneObject* o = scene.CreateObject("Mesh");
    o->Node().SetPosition(p);
    o->Node().SetEulerAngles(e);
    auto* m = o->AddComponent<MeshRenderer>();
    m->Shape = shape;
    m->Size = s;
    m->Tint = Color::FromRgb(rgb);
    return m;
  };
  box({0, -0.25f, 1}, {8, 0.5f, 8}, 0xd8d2c4, {});
  box({-1.2f, 0.5f, 0.5f}, {1, 1, 1}, 0xe0533d, {0, 20, 0});
  box({0.9f, 1.0f, 1.2f}, {0.8f, 2, 0.8f}, 0x3d7ee0, {0, -15, 0});
  box({0.5f, 1.4f, -1.0f}, {0.7f, 0.7f, 0.7f}, 0xb05fd0, {}, MeshShape::Sphere);
  std::vector<uint8_t> px(16 * 16 * 4);
  for (int i = 0; i < 256; ++i) {
    bool on = ((i % 16) / 4 + (i / 16) / 4) % 2 == 0;
    px[static_cast<size_t>(i) * 4 + 0] = on ? 240 : 40;
    px[static_cast<size_t>(i) * 4 + 1] = on ? 200 : 90;
    px[static_cast<size_t>(i) * 4 + 2] = 60;
    px[static_cast<size_t>(i) * 4 + 3] = 255;
  }
  auto checker = std::make_shared<Picture>(16, 16, std::move(px));
  box({-0.6f, 0.3f, -1.4f}, {0.6f, 0.6f, 0.6f}, 0xffffff, {0, 30, 0})->Texture = checker;

  SceneObject* canvas = poise_test::MakeCanvas(scene);
  canvas->GetComponent<UiCanvas>()->ReferenceResolution = {96, 160};
  SceneObject* bar = poise_test::MakeRect(scene, canvas, "Bar", {0, 0}, {1, 0}, {.5f, 0}, {0, 6}, {-12, 14});
  bar->AddComponent<UiImage>()->Tint = {0.1f, 0.12f, 0.16f, 0.8f};
  SceneObject* fill = poise_test::MakeRect(scene, bar, "Fill", {0, 0}, {0.6f, 1}, {0, .5f}, {2, 0}, {-2, -4});
  fill->AddComponent<UiImage>()->Tint = Color::FromRgb(0x5ad16a);
  SceneObject* icon = poise_test::MakeRect(scene, canvas, "Icon", {1, 1}, {1, 1}, {1, 1}, {-4, -4}, {20, 20});
  icon->AddComponent<UiImage>()->Image = checker;
}

TEST_F(OffscreenRenderTest, MatchesTheGoldenImage) {
  BuildGoldenScene(*this, scene());
  auto frame = Render(96, 160);
  ASSERT_NE(frame, nullptr);
  const std::string golden = POISE_SOURCE_DIR "/tests/platform/render/golden/basic_scene.png";
  std::string error;
  // Only the exact value 1 rewrites the file. The run is then reported as skipped, not passed,
  // since nothing was compared with an earlier picture.
  if (const char* u = std::getenv("POISE_UPDATE_GOLDEN"); u && std::string(u) == "1") {
    ASSERT_TRUE(WritePng(golden, *frame, &error)) << error;
    GTEST_SKIP() << "golden image written to " << golden;
  }
  auto expected = DecodePngFile(golden, &error);
  ASSERT_NE(expected, nullptr) << golden << ": " << error;
  // The sizes must agree before the loop, which uses one offset for both pixel arrays and would
  // read past the end of a shorter one.
  ASSERT_EQ(expected->Width(), frame->Width());
  ASSERT_EQ(expected->Height(), frame->Height());

  // Tolerance: a pixel counts as different when a channel is off by more than 16 of 255;
  // at most 0.5% of the pixels (76 of 15360) may differ, and the mean error stays small.
  constexpr int kChannelTolerance = 16;
  // The two limits catch different changes. A shift of 2 in every channel makes no pixel count as
  // different, yet its mean error of 2 is over 1.5; a small patch that is badly off may hardly
  // move the mean but can exceed the share.
  constexpr double kMaxDifferentShare = 0.005, kMaxMeanError = 1.5;
  std::vector<uint8_t> diff(frame->Pixels().size());
  int different = 0;
  double total = 0;
  const auto& a = frame->Pixels();
  const auto& b = expected->Pixels();
  for (size_t i = 0; i < a.size(); i += 4) {
    int worst = 0;
    for (int c = 0; c < 3; ++c) {
      int d = std::abs(static_cast<int>(a[i + c]) - static_cast<int>(b[i + c]));
      worst = std::max(worst, d);
      total += d;
      // Differences are made eight times stronger so that faint ones can be seen: 5 becomes 40,
      // and from 32 upwards the value is capped at 255 instead of wrapping in the byte.
      diff[i + c] = static_cast<uint8_t>(std::min(255, d * 8));
    }
    // Alpha is not compared; the diff picture is made opaque so that it can be viewed.
    diff[i + 3] = 255;
    if (worst > kChannelTolerance) {
      ++different;
      diff[i] = 255;  // mark in red
    }
  }
  double share = static_cast<double>(different) / static_cast<double>(a.size() / 4);
  // Averaged over the colour channels only, three for each pixel: 46080 values for 96 by 160.
  double mean = total / static_cast<double>(a.size() / 4 * 3);
  bool ok = share <= kMaxDifferentShare && mean <= kMaxMeanError;
  if (!ok) {
    WritePng("basic_scene.actual.png", *frame, &error);
    WritePng("basic_scene.diff.png", Picture(frame->Width(), frame->Height(), diff), &error);
  }
  EXPECT_TRUE(ok) << different << " pixels differ (" << share * 100 << "%), mean error " << mean
                  << "; wrote basic_scene.actual.png and basic_scene.diff.png in "
                  << std::filesystem::current_path().string();
}

TEST_F(OffscreenRenderTest, ColouredBoxAtTheScreenCentre) {
  AddCamera({0, 0, -5}, {}, Color::Black());
  AddBox({0, 0, 0}, {1, 1, 1}, {0.9f, 0.1f, 0.1f});
  auto frame = Render(64, 64);
  ASSERT_NE(frame, nullptr);
  Rgb c = At(*frame, 32, 32);
  // The limits are loose because shading may darken the face: a tint of 0.9 would be about 230 at
  // full brightness, and 120 is enough here. The background is not shaded, so it must match
  // exactly.
  EXPECT_GT(c.r, 120) << Str(c);
  EXPECT_LT(c.g, 60) << Str(c);
  EXPECT_LT(c.b, 60) << Str(c);
  EXPECT_TRUE(Near(At(*frame, 2, 2), {0, 0, 0}, 0)) << "the background around it";
}

TEST_F(OffscreenRenderTest, UiImagesSitInTheCornersRowsReadFromTheTop) {
  AddCamera({0, 0, -5}, {}, Color::Black());
  SceneObject* canvas = poise_test::MakeCanvas(scene());
  canvas->GetComponent<UiCanvas>()->ReferenceResolution = {64, 64};
  SceneObject* bl = poise_test::MakeRect(scene(), canvas, "BL", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10});
  bl->AddComponent<UiImage>()->Tint = {0, 1, 0, 1};
  SceneObject* tr = poise_test::MakeRect(scene(), canvas, "TR", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {10, 10});
  tr->AddComponent<UiImage>()->Image = Picture::Placeholder();
  auto frame = Render(64, 64);
  ASSERT_NE(frame, nullptr);
  // Rows count from the top, so row 61 of 64 is the third from the bottom and lies inside the
  // 10-pixel image; column 12 is just past its right edge.
  EXPECT_TRUE(Near(At(*frame, 2, 61), {0, 255, 0}, 1)) << "bottom-left: " << Str(At(*frame, 2, 61));
  EXPECT_TRUE(Near(At(*frame, 12, 61), {0, 0, 0}, 1)) << "just outside it";
  // The placeholder's top-left checker cell is magenta.
  EXPECT_TRUE(Near(At(*frame, 55, 1), {255, 0, 255}, 1)) << "top-right shows the placeholder: "
                                                       << Str(At(*frame, 55, 1));
  // Neither image covers the top-left corner. If the UI were drawn upside down, the green one
  // would show up here.
  EXPECT_TRUE(Near(At(*frame, 2, 2), {0, 0, 0}, 1));
}

TEST_F(OffscreenRenderTest, HangulTextMakesPixels) {
  AddCamera({0, 0, -5}, {}, Color::Black());
  SceneObject* canvas = poise_test::MakeCanvas(scene());
  canvas->GetComponent<UiCanvas>()->ReferenceResolution = {160, 64};
  SceneObject* label = poise_test::MakeRect(scene(), canvas, "Label", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
  auto* text = label->AddComponent<UiText>();
  text->FontSize = 28;
  // Draws the whole scene again for each string and counts the pixels brighter than 100. The
  // background is black, so what is counted comes from the text, which the empty string confirms
  // with 0.
  auto inked = [&](const std::string& s) {
    text->Text = s;
    auto frame = Render(160, 64);
    int n = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 160; ++x) n += Luma(At(*frame, x, y)) > 100 ? 1 : 0;
    return n;
  };
  EXPECT_EQ(inked(""), 0);
  int hangul = inked("균형 퍼즐");
  EXPECT_GT(hangul, 300) << "four syllables at 28 pixels";
  // An upper limit as well: ink on half of the 10240 pixels would mean filled blocks, not glyphs.
  EXPECT_LT(hangul, 160 * 64 / 2);
  // Pure green has a luma of about 150, so coloured glyphs still count, but their softer edges
  // fall below 100 sooner than white ones do; hence the lower limit.
  EXPECT_GT(inked("<color=#00ff00>균형</color> 퍼즐"), 200);
}

TEST_F(OffscreenRenderTest, AFloatingBoxCastsAShadowOnTheGround) {
  // Looking straight down on the ground; the light comes in at 60° from the -Z side, so the
  // shadow of a box 2 units up falls about 1.15 units towards +Z (screen up).
  Camera* cam = AddCamera({0, 10, 0}, {90, 0, 0}, Color::Black());
  cam->Orthographic = true;
  cam->OrthographicSize = 3;
  SceneObject* sun = scene().CreateObject("Sun");
  sun->Node().SetEulerAngles({60, 0, 0});
  auto* light = sun->AddComponent<DirectionalLight>();
  // The ground's top is at y = 0, the height from which the shadow's offset is worked out: 2 / tan
  // 60° = 1.15. At 10 units wide it fills the 6-unit view, so both samples land on it.
  AddBox({0, -0.5f, 0}, {10, 1, 10}, {0.5f, 0.5f, 0.5f});
  MeshRenderer* box = AddBox({0, 2, 0}, {0.5f, 0.5f, 0.5f}, {0.2f, 0.4f, 0.9f});
  auto litAndShadow = [&](float& lit, float& shadow, int x = 60) {
    auto frame = Render(120, 120);
    // 120 pixels span 6 units: 20 pixels per unit, screen up is +Z.
    shadow = Luma(At(*frame, x, 60 - 23));
    // The lit sample is 1.5 units towards -Z, on the far side from the shadow and clear of the
    // box, which covers only 5 pixels each way from its centre.
    lit = Luma(At(*frame, 60, 60 + 30));
  };
  float lit = 0, shadow = 0;
  litAndShadow(lit, shadow);
  EXPECT_LT(shadow, lit * 0.75f) << "lit " << lit << ", in shadow " << shadow;

  // The shadow map is drawn again (and, on a software renderer, copied for sampling) when
  // the caster moves: the shadow follows it and leaves no trace where it was.
  for (float x : {1.0f, -1.0f}) {
    box->Node().SetPosition({x, 2, 0});
    float left = 0, moved = 0;
    litAndShadow(lit, left);
    // The shadow moves sideways with the box by 20 pixels per unit, so x = 1 is sampled at column
    // 80 and x = -1 at column 40.
    litAndShadow(lit, moved, 60 + static_cast<int>(x * 20));
    EXPECT_NEAR(left, lit, 4) << "box at x " << x << ": the old spot is lit again";
    EXPECT_LT(moved, lit * 0.75f) << "box at x " << x << ": the shadow moved along";
  }
  light->Shadows = false;
  litAndShadow(lit, shadow);
  EXPECT_NEAR(shadow, lit, 4) << "without shadows the ground is lit evenly";
}

TEST_F(OffscreenRenderTest, ClearOnlyFillsTheTarget) {
  // Needs no scene, camera or Screen size: the target takes the size given here. The pixel checked
  // is the last one, at 31,15, so the fill has to reach the far corner.
  renderer->ClearOnly(32, 16, {1, 0, 0, 1});
  auto frame = renderer->ReadPixels();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->Width(), 32);
  EXPECT_EQ(frame->Height(), 16);
  EXPECT_TRUE(Near(At(*frame, 31, 15), {255, 0, 0}, 0));
}

// A frame wider than the GPU's largest target (a window dragged out of all proportion) is
// drawn smaller in its proportions instead of not at all.
TEST_F(OffscreenRenderTest, AFrameBeyondTheGpusLargestTargetIsDrawnSmaller) {
  AddCamera({0, 0, -5}, {}, {0, 0, 1, 1});
  SceneObject* canvas = poise_test::MakeCanvas(scene());
  SceneObject* bl = poise_test::MakeRect(scene(), canvas, "BL", {0, 0}, {1, 0.5f}, {0, 0}, {0, 0}, {0, 0});
  bl->AddComponent<UiImage>()->Tint = {0, 1, 0, 1};  // the lower half, full width
  auto frame = Render(40000, 16);
  ASSERT_NE(frame, nullptr) << "nothing was drawn";
  EXPECT_LT(frame->Width(), 40000);
  EXPECT_EQ(renderer->DrawnSize(), (TargetSize{frame->Width(), frame->Height()}));
  EXPECT_NEAR(static_cast<double>(frame->Width()) / frame->Height(), 40000.0 / 16.0, 40000.0 / 16.0 * 0.15);
  EXPECT_TRUE(Near(At(*frame, frame->Width() - 1, 0), {0, 0, 255}, 1)) << Str(At(*frame, frame->Width() - 1, 0));
  EXPECT_TRUE(Near(At(*frame, frame->Width() - 1, frame->Height() - 1), {0, 255, 0}, 1))
      << "the UI is scaled with it: " << Str(At(*frame, frame->Width() - 1, frame->Height() - 1));
}

// Past the pixel budget the frame is drawn in the budget, the scene and the UI alike.
TEST_F(OffscreenRenderTest, AFrameOverThePixelBudgetIsDrawnInTheBudget) {
  GlRenderer::Options lean = kLean;
  lean.pixelBudget = 32 * 32;
  std::string error;
  auto small = GlRenderer::Create(lean, &error);
  ASSERT_NE(small, nullptr) << error;
  AddCamera({0, 0, -5}, {}, Color::Black());
  AddBox({0, 0, 0}, {1, 1, 1}, {0.9f, 0.1f, 0.1f});
  SceneObject* canvas = poise_test::MakeCanvas(scene());
  canvas->GetComponent<UiCanvas>()->ReferenceResolution = {128, 128};
  SceneObject* bl = poise_test::MakeRect(scene(), canvas, "BL", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {16, 16});
  bl->AddComponent<UiImage>()->Tint = {0, 1, 0, 1};
  engine.GetScreen().SetSize(128, 128);
  services.SetRenderer(small.get());
  services.RenderNow(engine);
  services.SetRenderer(nullptr);
  auto frame = small->ReadPixels();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->Width(), 32);
  EXPECT_EQ(frame->Height(), 32);
  Rgb centre = At(*frame, 16, 16);
  EXPECT_GT(centre.r, 120) << Str(centre);
  EXPECT_TRUE(Near(At(*frame, 1, 30), {0, 255, 0}, 1)) << "the corner picture, a quarter as large: "
                                                      << Str(At(*frame, 1, 30));
  EXPECT_TRUE(Near(At(*frame, 6, 30), {0, 0, 0}, 1)) << Str(At(*frame, 6, 30));
}

}  // namespace
