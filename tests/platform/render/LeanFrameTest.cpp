// What a frame costs the GL renderer, and that the savings never show: multisampling and
// shadows chosen by renderer, the shadow map kept while nothing moved, UI batches, program
// binaries kept between runs, pictures let go once uploaded, and a skipped frame that
// never leaves a stale picture behind.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/render/Light.h"
#include "platform/render/PictureIo.h"
#include "platform/ui/UiGradient.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiCanvas.h"
#include "support/LogCapture.h"
#include "support/TempContent.h"
#include "support/UiTree.h"
#include "tests/platform/render/OffscreenFixture.h"
#include "tests/support/TempFiles.h"

using namespace platform;
using namespace render_test;
using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

class LeanFrameTest : public OffscreenTest {
 protected:
  // Frames through the engine's own frame step, as the window loop runs them.
  void Frames(int n, int w, int h) {
    engine.GetScreen().SetSize(w, h);
    services.SetRenderer(renderer);
    engine.RunFrames(n);
  }
};

TEST(GlRendererNamesTest, SoftwareRenderersAreKnownByName) {
  struct Case {
    const char* name;
    bool software;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Google SwiftShader", true},
      {"Software Rasterizer", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"Mali-G78", false},
      {"Adreno (TM) 650", false},
  };
  for (const Case& c : cases) EXPECT_EQ(GlRenderer::IsSoftwareRenderer(c.name), c.software) << c.name;
}

// llvmpipe gets one sample unless POISE_MSAA says otherwise; an explicit count wins.
TEST_F(LeanFrameTest, SamplesComeFromTheRendererUnlessPoiseMsaaOrTheCallerSays) {
  struct Case {
    const char* name;
    std::optional<std::string> env;
    int asked;
    int samples;
    bool warns;
  } cases[] = {
      {"software default", std::nullopt, 0, 1, false},
      {"POISE_MSAA=4", "4", 0, 4, false},
      {"POISE_MSAA=0 is none", "0", 0, 1, false},
      {"POISE_MSAA=lots", "lots", 0, 1, true},
      {"POISE_MSAA=99", "99", 0, 1, true},
      {"asked for 2 over POISE_MSAA=4", "4", 2, 2, false},
  };
  for (const Case& c : cases) {
    ScopedEnv msaa("POISE_MSAA", c.env);
    poise_test::LogRecorder log;
    std::string error;
    auto r = GlRenderer::Create({.samples = c.asked, .programCache = {}}, &error);
    ASSERT_NE(r, nullptr) << c.name << ": " << error;
    EXPECT_EQ(r->Samples(), c.samples) << c.name;
    EXPECT_EQ(log.CountContaining("POISE_MSAA", LogType::Warning), c.warns ? 1 : 0) << c.name;
    if (!c.env && !c.asked) {
      EXPECT_EQ(r->ShadowMapSize(), 512);
      EXPECT_EQ(r->Shadows(), ShadowFilter::Single);
      EXPECT_NE(r->Description().find("1 sample in the 3D pass"), std::string::npos) << r->Description();
    }
  }
  context->MakeCurrent();
}

// A box edge across a flat background: with four samples, or one sample and the edge
// filter, its pixels blend; with one sample and no filter they are either colour. The
// filter leaves alone what has no edge: the box's middle, the background far from it, and
// the UI drawn on top of the 3D pass (a square image keeps its hard outline).
TEST_F(LeanFrameTest, EdgesOfThe3DPassAreSmoothedByMultisamplingOrTheEdgeFilter) {
  AddCamera({0, 0, -5}, {}, Color::Black());
  AddBox({0, 0, 0}, {1.5f, 1.5f, 1.5f}, {1, 1, 1, 1}, {0, 0, 17});
  scene().CreateObject("Sun")->AddComponent<DirectionalLight>()->Shadows = false;
  SceneObject* canvas = poise_test::MakeCanvas(scene());
  canvas->GetComponent<UiCanvas>()->ReferenceResolution = {64, 64};
  poise_test::MakeRect(scene(), canvas, "Square", {0, 0}, {0, 0}, {0, 0}, {2, 2}, {10, 10})
      ->AddComponent<UiImage>()
      ->Tint = {0, 1, 0, 1};
  struct Case {
    const char* name;
    GlRenderer::Options options;
    bool filtered;
    int fewest, most;  // pixels between the box and the background
  } cases[] = {
      {"one sample, no filter", {.quality = RenderQuality::Lean, .samples = 1, .edgeFilter = false}, false, 0, 3},
      {"one sample, edge filter", {.quality = RenderQuality::Lean, .samples = 1}, true, 40, 400},
      {"four samples", {.quality = RenderQuality::Lean, .samples = 4}, false, 40, 400},
  };
  std::shared_ptr<Picture> hard;
  for (const Case& c : cases) {
    std::string error;
    auto r = GlRenderer::Create(c.options, &error);
    ASSERT_NE(r, nullptr) << c.name << ": " << error;
    EXPECT_EQ(r->EdgeFilter(), c.filtered) << c.name;
    engine.GetScreen().SetSize(64, 64);
    services.SetRenderer(r.get());
    services.RenderNow(engine);
    services.SetRenderer(nullptr);
    auto frame = r->ReadPixels();
    ASSERT_NE(frame, nullptr) << c.name;
    if (!hard) hard = frame;
    const float lit = Luma(At(*frame, 32, 32));
    int between = 0, movedAwayFromEdges = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        float l = Luma(At(*frame, x, y));
        between += x > 14 && y < 50 && l > 12 && l < lit - 12 ? 1 : 0;
        // Pixels with no edge within two of them are as the unfiltered frame has them.
        bool nearEdge = false;
        for (int dy = -2; dy <= 2 && !nearEdge; ++dy)
          for (int dx = -2; dx <= 2 && !nearEdge; ++dx) {
            int nx = std::clamp(x + dx, 0, 63), ny = std::clamp(y + dy, 0, 63);
            nearEdge = !Near(At(*hard, nx, ny), At(*hard, x, y), 2);
          }
        if (!nearEdge && !Near(At(*frame, x, y), At(*hard, x, y), 2)) ++movedAwayFromEdges;
      }
    EXPECT_GE(between, c.fewest) << c.name;
    EXPECT_LE(between, c.most) << c.name;
    EXPECT_EQ(movedAwayFromEdges, 0) << c.name << ": flat areas stay as drawn";
    // The UI square covers x 2..11, y 52..61 (from the top) and keeps its hard edge.
    EXPECT_TRUE(Near(At(*frame, 2, 52), {0, 255, 0}, 1)) << c.name << ": " << Str(At(*frame, 2, 52));
    EXPECT_TRUE(Near(At(*frame, 11, 61), {0, 255, 0}, 1)) << c.name << ": " << Str(At(*frame, 11, 61));
    EXPECT_TRUE(Near(At(*frame, 1, 52), {0, 0, 0}, 1)) << c.name << ": " << Str(At(*frame, 1, 52));
    EXPECT_TRUE(Near(At(*frame, 12, 61), {0, 0, 0}, 1)) << c.name << ": " << Str(At(*frame, 12, 61));
  }
  context->MakeCurrent();
}

// The sky: the camera's background at the horizon, shading to the overhead colour up the
// view, behind every mesh (a box in front of it keeps its own colour), and haze fading far
// meshes into the background while near ones keep theirs.
TEST_F(LeanFrameTest, TheSkyShadesUpFromTheHorizonAndHazeFadesFarMeshes) {
  const Color horizon = Color::FromRgb(0xe8dcc8), overhead = Color::FromRgb(0x4a78b0);
  Camera* cam = AddCamera({0, 0, -5}, {}, horizon);
  cam->SkyColor = overhead;
  scene().CreateObject("Sun")->AddComponent<DirectionalLight>()->Shadows = false;
  auto sky = Render(64, 128);
  ASSERT_NE(sky, nullptr);
  const Rgb h{0xe8, 0xdc, 0xc8}, o{0x4a, 0x78, 0xb0};
  EXPECT_TRUE(Near(At(*sky, 32, 64), h, 3)) << "at the horizon: " << Str(At(*sky, 32, 64));
  EXPECT_TRUE(Near(At(*sky, 32, 120), h, 3)) << "below it: " << Str(At(*sky, 32, 120));
  const Rgb top = At(*sky, 32, 0), quarter = At(*sky, 32, 32);
  EXPECT_LT(top.r, quarter.r) << "bluer further up: " << Str(top) << " above " << Str(quarter);
  EXPECT_LT(quarter.r, h.r - 20) << Str(quarter);
  EXPECT_TRUE(Near(top, o, 40)) << "near the overhead colour at the top: " << Str(top);

  MeshRenderer* nearBox = AddBox({-1, 1.0f, 0}, {0.8f, 0.8f, 0.8f}, {0.9f, 0.1f, 0.1f});
  MeshRenderer* farBox = AddBox({40, 20, 200}, {40, 40, 4}, {0.9f, 0.1f, 0.1f});
  (void)farBox;
  auto clear = Render(64, 128);
  cam->HazeStart = 20;
  cam->HazeEnd = 120;
  auto hazy = Render(64, 128);
  ASSERT_NE(hazy, nullptr);
  // The near box sits left of the centre above the horizon, the far one right of it.
  const int nx = 10, ny = 42, fx = 54, fy = 53;
  EXPECT_GT(At(*clear, nx, ny).r, 120) << "the near box is drawn over the sky: " << Str(At(*clear, nx, ny));
  EXPECT_LT(At(*clear, nx, ny).g, 100) << Str(At(*clear, nx, ny));
  EXPECT_TRUE(Near(At(*hazy, nx, ny), At(*clear, nx, ny), 2)) << "near: no haze " << Str(At(*hazy, nx, ny));
  EXPECT_LT(At(*clear, fx, fy).g, 100) << "far box without haze: " << Str(At(*clear, fx, fy));
  EXPECT_TRUE(Near(At(*hazy, fx, fy), h, 6)) << "far box in the haze: " << Str(At(*hazy, fx, fy));
  nearBox->Tint.a = 0.5f;  // a see-through mesh is drawn over the sky, not under it
  auto seeThrough = Render(64, 128);
  const Rgb st = At(*seeThrough, nx, ny);
  EXPECT_GT(st.r, st.b + 30) << "blended with the sky behind: " << Str(st);
  EXPECT_GT(st.g, 60) << Str(st);
}
// A box's edges catch the light, drawn in the shared draw and alone (with a picture) the
// same way, and under any scale of its placement; a mesh of the same shape that is not a
// box (a fragment, say) keeps its faces even to their edges.
TEST_F(LeanFrameTest, BoxEdgesCatchTheLightAndOtherMeshesDoNot) {
  Camera* cam = AddCamera({0, 0, -6}, {}, Color::Black());
  cam->Orthographic = true;
  cam->OrthographicSize = 0.6f;  // 80 pixels high: 66.7 a unit
  scene().CreateObject("Sun")->AddComponent<DirectionalLight>()->Shadows = false;
  struct Case {
    const char* name;
    bool box, textured;
    Vec3 scale;
    bool brighterEdge;
  } cases[] = {
      {"box in the shared draw", true, false, {1, 1, 1}, true},
      {"box drawn alone with a picture", true, true, {1, 1, 1}, true},
      {"stretched box", true, false, {1.5f, 0.8f, 1}, true},
      {"the same mesh, not a box", false, false, {1, 1, 1}, false},
  };
  auto white = std::make_shared<Picture>(2, 2, std::vector<uint8_t>(16, 255));
  for (const Case& c : cases) {
    MeshRenderer* m = AddBox({0, 0, 0}, {1, 1, 1}, {0.5f, 0.5f, 0.6f, 1});
    m->Node().SetLocalScale(c.scale);
    if (!c.box) m->SetMesh(Mesh::Box({1, 1, 1}));
    if (c.textured) m->Texture = white;
    // A second mesh, so that the first joins the shared draw when it has no picture.
    AddBox({1.05f, 0.45f, 0}, {0.05f, 0.05f, 0.05f}, {0.2f, 0.2f, 0.2f, 1});
    auto frame = Render(160, 80);
    ASSERT_NE(frame, nullptr) << c.name;
    // The box's front face spans a unit times its scale about the centre (80, 40); its
    // second pixel in from an edge lies within 0.03 of a unit of it.
    const int left = static_cast<int>(std::ceil(80 - 33.333f * c.scale.x)) + 1;
    const int upper = static_cast<int>(std::ceil(40 - 33.333f * c.scale.y)) + 1;
    const float middle = Luma(At(*frame, 80, 40));
    const float edge = Luma(At(*frame, left, 40)), top = Luma(At(*frame, 80, upper));
    EXPECT_GT(middle, 30) << c.name << ": the face is lit";
    if (c.brighterEdge) {
      EXPECT_GT(edge, middle + 8) << c.name << ": left edge " << edge << ", middle " << middle;
      EXPECT_GT(top, middle + 8) << c.name << ": top edge " << top << ", middle " << middle;
    } else {
      EXPECT_NEAR(edge, middle, 2) << c.name;
      EXPECT_NEAR(top, middle, 2) << c.name;
    }
    for (MeshRenderer* r : scene().FindComponents<MeshRenderer>()) scene().Destroy(&r->GetObject());
    engine.RunFrames(1);
  }
}

// Opaque meshes without a picture share one draw that leaves out the faces turned from
// the camera. A mirrored box alone is drawn by itself, with all its faces; beside a
// second mesh it joins the shared draw and must look just the same. The second is an
// open sheet seen from behind, which must still be drawn.
TEST_F(LeanFrameTest, MeshesDrawnTogetherLookAsDrawnAloneMirroredOrOpen) {
  Camera* cam = AddCamera({0, 0, -6}, {}, Color::Black());
  cam->Orthographic = true;
  cam->OrthographicSize = 2;  // 80 pixels high: 20 a unit
  scene().CreateObject("Sun")->AddComponent<DirectionalLight>()->Shadows = false;
  const Color orange{0.8f, 0.5f, 0.2f, 1};
  AddBox({-1.6f, 0, 0}, {1.4f, 1.4f, 1.4f}, orange, {20, 35, 0})->Node().SetLocalScale({-1, 1, 1});
  auto alone = Render(160, 80);
  ASSERT_NE(alone, nullptr);

  auto sheet = std::make_shared<Mesh>();
  sheet->positions = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
  sheet->normals.assign(4, {0, 0, 1});  // facing away from the camera
  sheet->indices = {0, 1, 2, 0, 2, 3};
  SceneObject* o = scene().CreateObject("Sheet");
  o->Node().SetPosition({1.6f, 0, 0});
  auto* r = o->AddComponent<MeshRenderer>();
  r->SetMesh(sheet);
  r->Tint = orange;
  auto together = Render(160, 80);
  ASSERT_NE(together, nullptr);
  EXPECT_EQ(renderer->Stats().meshes, 2);

  int boxPixels = 0, unlike = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 80; ++x) {
      boxPixels += Luma(At(*alone, x, y)) > 8 ? 1 : 0;
      unlike += Near(At(*alone, x, y), At(*together, x, y), 4) ? 0 : 1;
    }
  EXPECT_GT(boxPixels, 600) << "the box is drawn";
  EXPECT_EQ(unlike, 0) << "the mirrored box looks the same in the shared draw";
  EXPECT_GT(Luma(At(*together, 112, 40)), 8) << "the open sheet is drawn from behind";
}

// On a software renderer the flat faces of the shared draw are lit at their vertices: a
// box, wedge and cylinder caps turned every way, under a shadow and seen from behind (an
// open sheet), must look as lit at every pixel; curved faces (sphere, cylinder sides) are
// still lit per pixel, or their highlights would differ. Highlights from the camera's
// position (full quality) light every pixel.
TEST_F(LeanFrameTest, FlatFacesLitAtTheirVerticesLookAsLitAtEveryPixel) {
  AddCamera({0, 3, -7}, {20, 0, 0}, Color::Black());
  DirectionalLight* sun = scene().CreateObject("Sun")->AddComponent<DirectionalLight>();
  sun->Node().SetEulerAngles({40, -25, 0});
  AddBox({0, -0.5f, 1}, {9, 1, 6}, {0.6f, 0.62f, 0.58f});
  int boxes = 1;
  for (int i = 0; i < 5; ++i, ++boxes)
    AddBox({-3.2f + 1.6f * static_cast<float>(i), 0.7f, 0}, {0.9f, 0.9f, 0.9f}, {0.3f + 0.1f * static_cast<float>(i), 0.5f, 0.8f, 1},
           {10.0f * static_cast<float>(i), 35.0f * static_cast<float>(i), 5.0f * static_cast<float>(i)});
  struct Curved {
    MeshShape shape;
    Vec3 at;
  } curved[] = {{MeshShape::Sphere, {-1.5f, 2.2f, 0.5f}}, {MeshShape::Cylinder, {0.5f, 2.2f, 0.5f}},
                {MeshShape::Wedge, {2.3f, 2.0f, 0.5f}}};
  for (const Curved& c : curved) {
    MeshRenderer* m = AddBox(c.at, {1.2f, 1.2f, 1.2f}, {0.9f, 0.5f, 0.3f}, {25, 40, 0});
    m->Shape = c.shape;
  }
  auto sheet = std::make_shared<Mesh>();
  sheet->positions = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
  sheet->normals.assign(4, {0, 0, 1});  // facing away from the camera
  sheet->indices = {0, 1, 2, 0, 2, 3};
  SceneObject* o = scene().CreateObject("Sheet");
  o->Node().SetPosition({3.4f, 0.8f, -1});
  auto* open = o->AddComponent<MeshRenderer>();
  open->SetMesh(sheet);
  open->Tint = {0.8f, 0.8f, 0.3f, 1};

  auto faceLit = Render(200, 150);
  ASSERT_NE(faceLit, nullptr);
  const int faceLitTriangles = renderer->Stats().faceLitTriangles;
  EXPECT_GE(faceLitTriangles, 12 * boxes + 2) << "boxes and the sheet";

  std::string error;
  GlRenderer::Options perPixel = kLean;
  perPixel.faceLighting = false;
  auto reference = GlRenderer::Create(perPixel, &error);
  ASSERT_NE(reference, nullptr) << error;
  engine.GetScreen().SetSize(200, 150);
  services.SetRenderer(reference.get());
  services.RenderNow(engine);
  services.SetRenderer(nullptr);
  auto everyPixel = reference->ReadPixels();
  ASSERT_NE(everyPixel, nullptr);
  EXPECT_EQ(reference->Stats().faceLitTriangles, 0);
  int unlike = 0, lit = 0;
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 200; ++x) {
      unlike += Near(At(*faceLit, x, y), At(*everyPixel, x, y), 1) ? 0 : 1;
      lit += Luma(At(*everyPixel, x, y)) > 8 ? 1 : 0;
    }
  EXPECT_GT(lit, 200 * 150 / 3) << "the scene fills a good part of the picture";
  EXPECT_EQ(unlike, 0) << "pixels that differ by more than a level";

  auto full = GlRenderer::Create({.quality = RenderQuality::Full, .samples = 1, .programCache = {}}, &error);
  ASSERT_NE(full, nullptr) << error;
  services.SetRenderer(full.get());
  services.RenderNow(engine);
  services.SetRenderer(nullptr);
  EXPECT_EQ(full->Stats().faceLitTriangles, 0);
  context->MakeCurrent();
}

TEST_F(LeanFrameTest, TheShadowMapIsDrawnAgainOnlyWhenACasterOrTheLightMoved) {
  Camera* cam = AddCamera({0, 6, -6}, {45, 0, 0}, Color::Black());
  DirectionalLight* sun = scene().CreateObject("Sun")->AddComponent<DirectionalLight>();
  AddBox({0, -0.5f, 0}, {8, 1, 8}, {0.6f, 0.6f, 0.6f});
  MeshRenderer* caster = AddBox({0, 1.5f, 0}, {1, 1, 1}, {0.9f, 0.3f, 0.2f});
  SceneObject* canvas = poise_test::MakeCanvas(scene());
  auto* img = poise_test::MakeImage(scene(), canvas, "Image", {0, 0}, {40, 40})->GetComponent<UiImage>();
  Frames(1, 80, 80);
  const long first = renderer->Stats().shadowMapDraws;
  struct Case {
    const char* name;
    std::function<void()> change;
    long drawsMore;
  } cases[] = {
      {"the camera moved", [&] { cam->Node().SetPosition({0, 6, -7}); }, 0},
      {"the UI changed", [&] { img->Tint = {0, 1, 0, 1}; }, 0},
      {"a caster changed colour", [&] { caster->Tint = {0.2f, 0.3f, 0.9f, 1}; }, 0},
      {"a caster moved", [&] { caster->Node().SetPosition({0.3f, 1.5f, 0}); }, 1},
      {"the light turned", [&] { sun->Node().SetEulerAngles({60, 20, 0}); }, 1},
  };
  for (const Case& c : cases) {
    long before = renderer->Stats().shadowMapDraws, frames = renderer->Stats().frames;
    c.change();
    Frames(2, 80, 80);
    EXPECT_EQ(renderer->Stats().frames - frames, 1) << c.name << ": the frame itself is drawn";
    EXPECT_EQ(renderer->Stats().shadowMapDraws - before, c.drawsMore) << c.name;
  }
  EXPECT_GE(first, 1);
}

// The lobby's case: an opaque gradient under pictures and text. Plain colours and opaque
// runs make batches of their own; the gradient's colours reach its edges.
TEST_F(LeanFrameTest, AGradientIsDrawnAsGeometryWithItsColoursAtItsEdges) {
  AddCamera({0, 0, -5}, {}, Color::Black());
  SceneObject* canvas = poise_test::MakeCanvas(scene());
  canvas->GetComponent<UiCanvas>()->ReferenceResolution = {64, 128};
  auto* g = poise_test::MakeRect(scene(), canvas, "Background", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0})
                ->AddComponent<UiGradient>();
  g->Top = Color::FromRgb(0xf7f1e7);
  g->Bottom = Color::FromRgb(0x3e5c76);
  auto* img = poise_test::MakeImage(scene(), canvas, "Badge", {0, 0}, {20, 20})->GetComponent<UiImage>();
  img->Tint = {1, 0, 0, 0.5f};
  auto frame = Render(64, 128);
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(Near(At(*frame, 3, 0), {0xf7, 0xf1, 0xe7}, 3)) << Str(At(*frame, 3, 0));
  EXPECT_TRUE(Near(At(*frame, 3, 127), {0x3e, 0x5c, 0x76}, 3)) << Str(At(*frame, 3, 127));
  Rgb mid = At(*frame, 3, 32);
  EXPECT_GT(mid.r, 0x3e + 60) << "a quarter down it is still mostly the top colour: " << Str(mid);
  Rgb badge = At(*frame, 32, 64), behind = At(*frame, 3, 64);
  EXPECT_NEAR(badge.r, (255 + behind.r) / 2, 3) << "the half-transparent image blends over it";
  EXPECT_EQ(renderer->Stats().uiBatches, 2) << "the opaque gradient alone, then the blended image";

  // A gradient with alpha shades what is under it, and its clear end leaves it as it was.
  g->Top = {0, 0, 0, 0};
  g->Bottom = {0, 0, 0, 0.5f};
  frame = Render(64, 128);
  EXPECT_TRUE(Near(At(*frame, 3, 0), {0, 0, 0}, 1)) << "the camera's black shows at the top";
  EXPECT_TRUE(Near(At(*frame, 3, 127), {0, 0, 0}, 1));
}

// A frame left undrawn while nothing changed must never hide a change: one second of
// idle frames, then a colour changes, and the very next frame shows it.
TEST_F(LeanFrameTest, AChangeAfterAnIdleSecondAppearsInTheNextFrame) {
  AddCamera({0, 0, -5}, {}, Color::Black());
  MeshRenderer* box = AddBox({0, 0, 0}, {2, 2, 2}, {0.9f, 0.1f, 0.1f});
  SceneObject* canvas = poise_test::MakeCanvas(scene());
  canvas->GetComponent<UiCanvas>()->ReferenceResolution = {64, 64};
  auto* corner = poise_test::MakeRect(scene(), canvas, "Corner", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {8, 8})
                     ->AddComponent<UiImage>();
  Frames(1, 64, 64);
  const long drawn = renderer->Stats().frames;
  Frames(60, 64, 64);
  EXPECT_EQ(renderer->Stats().frames, drawn) << "an idle second draws nothing";

  box->Tint = {0.1f, 0.2f, 0.9f, 1};
  Frames(1, 64, 64);
  EXPECT_EQ(renderer->Stats().frames, drawn + 1);
  auto frame = renderer->ReadPixels();
  Rgb c = At(*frame, 32, 32);
  EXPECT_GT(c.b, 100) << Str(c);
  EXPECT_LT(c.r, 60) << Str(c);

  Frames(60, 64, 64);
  corner->Tint = {0, 1, 0, 1};
  Frames(1, 64, 64);
  EXPECT_TRUE(Near(At(*renderer->ReadPixels(), 2, 61), {0, 255, 0}, 1)) << "and so does a UI change";
}

// Program binaries are kept between runs; a binary the driver refuses is built again.
TEST_F(LeanFrameTest, ProgramsAreKeptForTheNextStartAndABadOneIsBuiltAgain) {
  TempDir cache;
  GlRenderer::Options o = kLean;
  o.programCache = cache.Path() / "programs";
  std::string error;
  {
    auto first = GlRenderer::Create(o, &error);
    ASSERT_NE(first, nullptr) << error;
    EXPECT_EQ(first->ProgramsFromCache(), 0);
  }
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(o.programCache)) files.push_back(e.path());
  ASSERT_EQ(files.size(), 2u) << "the UI's two programs; the 3D ones wait for a mesh";
  {
    auto second = GlRenderer::Create(o, &error);
    ASSERT_NE(second, nullptr) << error;
    EXPECT_EQ(second->ProgramsFromCache(), 2);
  }
  for (const auto& f : files) {
    std::string bytes = testsupport::ReadFile(f);
    bytes[bytes.size() - 8] = static_cast<char>(bytes[bytes.size() - 8] ^ 0x5a);
    std::ofstream(f, std::ios::binary | std::ios::trunc) << bytes;
  }
  std::ofstream(files[0], std::ios::binary | std::ios::trunc) << "gl-program-binary 1\n";  // cut short
  auto third = GlRenderer::Create(o, &error);
  ASSERT_NE(third, nullptr) << error;
  EXPECT_LE(third->ProgramsFromCache(), 1) << "refused binaries are compiled instead";
  AddCamera({0, 0, -5}, {}, Color::Black());
  SceneObject* canvas = poise_test::MakeCanvas(scene());
  poise_test::MakeImage(scene(), canvas, "Image", {0, 0}, {40, 40});
  engine.GetScreen().SetSize(32, 32);
  services.SetRenderer(third.get());
  services.RenderNow(engine);
  services.SetRenderer(nullptr);
  EXPECT_TRUE(Near(At(*third->ReadPixels(), 16, 16), {255, 255, 255}, 1)) << "and they draw";
  auto fourth = GlRenderer::Create(o, &error);
  EXPECT_EQ(fourth->ProgramsFromCache(), 2) << "the rebuilt ones were stored again";
  context->MakeCurrent();
}

// A content picture holds no decoded pixels once a renderer has them, and is decoded
// again for a renderer that needs them later.
TEST_F(LeanFrameTest, APictureFromContentIsLetGoOnceUploadedAndReadAgainWhenNeeded) {
  poise_test::TempContent content;
  std::vector<uint8_t> px(16 * 16 * 4, 255);
  for (size_t i = 0; i < px.size(); i += 4) px[i + 1] = px[i + 2] = 0;  // red
  std::string error;
  std::filesystem::create_directories(content.Root() / "UI");
  ASSERT_TRUE(WritePng(content.Root() / "UI/Red.png", Picture(16, 16, px), &error)) << error;
  auto red = Picture::Load("UI/Red");
  ASSERT_FALSE(red->IsPlaceholder());
  EXPECT_FALSE(red->HoldsPixels()) << "checked on load, then let go until drawn";
  EXPECT_TRUE(red->IsOpaque());

  AddCamera({0, 0, -5}, {}, Color::Black());
  SceneObject* canvas = poise_test::MakeCanvas(scene());
  canvas->GetComponent<UiCanvas>()->ReferenceResolution = {32, 32};
  poise_test::MakeImage(scene(), canvas, "Red", {0, 0}, {16, 16})->GetComponent<UiImage>()->Image = red;
  auto frame = Render(32, 32);
  EXPECT_TRUE(Near(At(*frame, 16, 16), {255, 0, 0}, 1)) << Str(At(*frame, 16, 16));
  EXPECT_FALSE(red->HoldsPixels()) << "uploaded, then let go";

  auto other = GlRenderer::Create(kLean, &error);
  ASSERT_NE(other, nullptr) << "error: " << error;
  engine.GetScreen().SetSize(32, 32);
  services.SetRenderer(other.get());
  services.RenderNow(engine);
  services.SetRenderer(nullptr);
  EXPECT_TRUE(Near(At(*other->ReadPixels(), 16, 16), {255, 0, 0}, 1)) << "decoded again for another renderer";
  EXPECT_EQ(red->Pixels(), px);

  // A file gone since is said once, and the picture keeps its size as a visible checker.
  red->ReleasePixels();
  std::filesystem::remove(content.Root() / "UI/Red.png");
  poise_test::LogRecorder log;
  EXPECT_EQ(red->Pixels().size(), px.size());
  EXPECT_EQ(log.CountContaining("[Picture.Pixels]", LogType::Error), 1);
  EXPECT_EQ(log.CountContaining("Red.png", LogType::Error), 1);
  Picture made(2, 2, std::vector<uint8_t>(16, 9));
  EXPECT_FALSE(made.ReleasePixels()) << "a picture made in code has nothing to read again";
  EXPECT_EQ(made.Pixels().size(), 16u);
  context->MakeCurrent();
}

}  // namespace
