// Cost of an offscreen frame at 720×1280 (20 lit, shadow-casting meshes and 50 UI widgets
// with Korean text) against clearing the same target and waiting for it, in one run.
// Both wait for the GPU (llvmpipe renders on the CPU), so they compare whole frames.
// The same scene while one box moves (shadow map and mesh batch made again each frame).
// And the frame of an idle lobby through the engine's frame step, where nothing changes
// and so nothing is drawn: input, game time, UI layout and the comparison of draw lists.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/Startup.h"
#include "bench/AllocCounter.h"
#include "platform/app/Engine.h"
#include "platform/app/FrameServices.h"
#include "platform/app/SceneCatalog.h"
#include "platform/resources/Resources.h"
#include "scene/IngameSceneMain.h"
#include "platform/services/Services.h"
#include "platform/camera/Camera.h"
#include "platform/core/Screen.h"
#include "platform/render/EglContext.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"

using namespace platform;

namespace {

constexpr int kWidth = 720, kHeight = 1280;

// The labels are drawn in the game's fonts.
[[maybe_unused]] const bool kConfigured = (Quarvendo::Core::Startup::ConfigureEngine(), true);

struct Gpu {
  std::unique_ptr<EglContext> context;
  std::unique_ptr<GlRenderer> renderer;
  std::unique_ptr<GlRenderer> unfiltered;  // the same without the one-sample edge filter
  std::string error;
  Gpu() {
    setenv("LP_NATIVE_VECTOR_WIDTH", "128", 0);
    context = EglContext::Create(&error);
    if (context) renderer = GlRenderer::Create({}, &error);
    if (renderer) unfiltered = GlRenderer::Create({.edgeFilter = false}, &error);
  }
};
// The shared context, made current; null (and the benchmark skipped) without one.
Gpu* TheGpu(benchmark::State& state) {
  static Gpu gpu;
  if (!gpu.renderer) {
    state.SkipWithError(("no offscreen GL context: " + gpu.error).c_str());
    return nullptr;
  }
  gpu.context->MakeCurrent();
  return &gpu;
}

double g_clearSeconds = 0;  // per iteration, from BM_RenderClearOnly
double g_unfilteredSeconds = 0;  // per frame, from BM_RenderFrameUnfiltered

void BuildScene(Scene& scene) {
  SceneObject* cam = scene.CreateObject("Camera");
  cam->Node().SetPosition({0, 4, -12});
  cam->Node().SetEulerAngles({15, 0, 0});
  cam->AddComponent<Camera>();
  scene.CreateObject("Sun")->AddComponent<DirectionalLight>();
  scene.Find("Sun")->Node().SetEulerAngles({50, -30, 0});
  auto* ground = scene.CreateObject("Ground")->AddComponent<MeshRenderer>();
  ground->Size = {14, 0.5f, 10};
  ground->Node().SetPosition({0, -0.25f, 2});
  for (int i = 0; i < 19; ++i) {
    SceneObject* o = scene.CreateObject("Box");
    o->Node().SetPosition({-4.0f + static_cast<float>(i % 5) * 2.0f, 0.5f + static_cast<float>(i / 5), static_cast<float>(i % 3)});
    o->Node().SetEulerAngles({0, static_cast<float>(i) * 17.0f, 0});
    auto* m = o->AddComponent<MeshRenderer>();
    m->Shape = i % 4 == 3 ? MeshShape::Sphere : MeshShape::Box;
    m->Size = {0.8f, 0.8f, 0.8f};
    m->Tint = Color::FromRgb(0x3d7ee0 + static_cast<uint32_t>(i) * 0x0a0f05);
  }
  SceneObject* canvas = scene.CreateObject("Canvas");
  canvas->AddComponent<UiCanvas>();
  canvas->AddComponent<UiRect>();
  const char* labels[] = {"다음", "다시", "균형을 맞춰 보세요", "점수 <color=#ffd54a>87</color>점", "성공"};
  for (int i = 0; i < 50; ++i) {
    SceneObject* w = scene.CreateObject("Widget", &canvas->Node());
    auto* r = w->AddComponent<UiRect>();
    r->AnchorMin = r->AnchorMax = {0, 0};
    r->Pivot = {0, 0};
    r->AnchoredPosition = {10.0f + static_cast<float>(i % 5) * 140.0f, 10.0f + static_cast<float>(i / 5) * 125.0f};
    r->Size = {130, 110};
    w->AddComponent<UiImage>()->Tint = {0.2f, 0.3f, 0.5f, 0.8f};
    auto* t = w->AddComponent<UiText>();
    t->Text = labels[i % 5];
    t->FontSize = 24;
  }
}

void BM_RenderClearOnly(benchmark::State& state) {
  Gpu* found = TheGpu(state);
  if (!found) return;
  Gpu& gpu = *found;
  gpu.renderer->ClearOnly(kWidth, kHeight, {0, 0, 0, 1});
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) gpu.renderer->ClearOnly(kWidth, kHeight, {0.2f, 0.3f, 0.4f, 1});
  g_clearSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                   static_cast<double>(state.iterations());
}
BENCHMARK(BM_RenderClearOnly)->Unit(benchmark::kMillisecond);

// The bench scene drawn frame after frame and waited for. With `moveABox` a box moves
// before each frame, as in play, so each frame draws the shadow map again and gathers the
// meshes anew; without, nothing moves and the shadow map of the warm-up frame serves all.
void RenderFrames(benchmark::State& state, bool moveABox, bool filtered = true) {
  Gpu* found = TheGpu(state);
  if (!found) return;
  Gpu& gpu = *found;
  GlRenderer* renderer = filtered ? gpu.renderer.get() : gpu.unfiltered.get();
  Engine engine;
  engine.GetScreen().SetSize(kWidth, kHeight);
  FrameServices services(engine);
  BuildScene(engine.ActiveScene());
  engine.RunFrames(1);
  services.SetRenderer(renderer);
  services.RenderNow(engine);  // uploads meshes and glyphs once
  renderer->Finish();
  SceneNode* box = moveABox ? &engine.ActiveScene().Find("Box")->Node() : nullptr;
  const Vec3 home = box ? box->Position() : Vec3{};
  const long shadowDrawsBefore = renderer->Stats().shadowMapDraws;
  long frames = 0;
  // A few frames first, so that every buffer has grown to its size.
  for (int i = 0; i < 3; ++i) {
    if (box) box->SetPosition(home + Vec3{0, 0.01f * static_cast<float>(++frames % 50), 0});
    services.RenderNow(engine);
    renderer->Finish();
  }
  poise_bench::AllocCounter counter(poise_bench::AllocCounter::Attribute::ByCaller);
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    // From the first timed frame on, each differs from the one before it.
    if (box) box->SetPosition(home + Vec3{0, 0.01f * static_cast<float>(++frames % 50), 0});
    services.RenderNow(engine);
    renderer->Finish();
  }
  // Read before the counter's own name is made (see StageBench.cpp).
  const int64_t allocations = counter.Count(), own = counter.Program();
  const double iterations = static_cast<double>(state.iterations());
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / iterations;
  // Whose they are: the engine's own code, or the libraries it draws through (the GL
  // driver above all; BM_RenderBare's library count is the floor of the same frame).
  state.counters["own_allocs_per_frame"] = static_cast<double>(own) / iterations;
  state.counters["library_allocs_per_frame"] = static_cast<double>(allocations - own) / iterations;
  double frame = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / iterations;
  const RenderStats& s = renderer->Stats();
  state.counters["meshes"] = s.meshes;
  state.counters["face_lit_triangles"] = s.faceLitTriangles;
  state.counters["ui_quads"] = s.uiQuads;
  state.counters["ui_batches"] = s.uiBatches;
  // Per frame: 0 while nothing moves, 1 while a box does.
  state.counters["shadow_map_draws"] = static_cast<double>(s.shadowMapDraws - shadowDrawsBefore) / iterations;
  if (g_clearSeconds > 0) state.counters["x_clear_only"] = frame / g_clearSeconds;
  if (!filtered && !moveABox) g_unfilteredSeconds = frame;
  if (filtered && !moveABox && g_unfilteredSeconds > 0) state.counters["x_unfiltered"] = frame / g_unfilteredSeconds;
  services.SetRenderer(nullptr);
}

// The same frame without the edge filter of the one-sample pass: what the filter costs,
// in the same run (BM_RenderFrame's x_unfiltered).
void BM_RenderFrameUnfiltered(benchmark::State& state) { RenderFrames(state, false, false); }
BENCHMARK(BM_RenderFrameUnfiltered)->Unit(benchmark::kMillisecond);

void BM_RenderFrame(benchmark::State& state) { RenderFrames(state, false); }
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond);

void BM_RenderMovingFrame(benchmark::State& state) { RenderFrames(state, true); }
BENCHMARK(BM_RenderMovingFrame)->Unit(benchmark::kMillisecond);

// One frame of the lobby as the game boots into it, through Engine::Tick with the frame
// services drawing offscreen. The lobby stands still, so after its first frames nothing
// is drawn; `drawn` counts the frames drawn while timing (0 when all is well).
void BM_LobbyIdleFrame(benchmark::State& state) {
  Gpu* found = TheGpu(state);
  if (!found) return;
  Gpu& gpu = *found;
  // The services write their files under the program's own state folder (BenchState.cpp).
  Resources::SetRoot(POISE_SOURCE_DIR "/content");
  {
    Engine engine;
    engine.GetScreen().SetSize(kWidth, kHeight);
    FrameServices services(engine);
    services.SetRenderer(gpu.renderer.get());
    SceneCatalog catalog;
    if (!catalog.Load()) {
      state.SkipWithError("no scene list in the content folder");
      return;
    }
    catalog.Install(engine);
    engine.LoadSceneNow(0);
    auto inLobby = [&] {
      auto* main = engine.ActiveScene().FindComponent<IngameSceneMain>();
      return main && main->CurrentState() == EIngameSceneState::Lobby;
    };
    for (int i = 0; i < 600 && !inLobby(); ++i) engine.Tick(1.0f / 60.0f);
    if (!inLobby()) {
      state.SkipWithError("the game never reached the lobby");
      return;
    }
    // Until nothing has been drawn for a second: the lobby has settled.
    for (int quiet = 0, i = 0; quiet < 60 && i < 1200; ++i) {
      engine.Tick(1.0f / 60.0f);
      quiet = services.FrameDrawn() ? 0 : quiet + 1;
    }
    gpu.renderer->Finish();
    const long drawnBefore = gpu.renderer->Stats().frames;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
      engine.Tick(1.0f / 60.0f);
      gpu.renderer->Finish();
    }
    double frame = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                   static_cast<double>(state.iterations());
    state.counters["drawn"] = static_cast<double>(gpu.renderer->Stats().frames - drawnBefore);
    state.counters["ui_quads"] = static_cast<double>(services.DrawList().quads.size());
    if (g_clearSeconds > 0) state.counters["x_clear_only"] = frame / g_clearSeconds;
    services.SetRenderer(nullptr);
  }
}
BENCHMARK(BM_LobbyIdleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
