// Cost of an offscreen frame at 720×1280 (20 lit, shadow-casting meshes and 50 UI widgets
// with Korean text) against clearing the same target and waiting for it, in one run.
// Both wait for the GPU (llvmpipe renders on the CPU), so they compare whole frames.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/Startup.h"
#include "platform/app/Engine.h"
#include "platform/app/FrameServices.h"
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
  std::string error;
  Gpu() {
    setenv("LP_NATIVE_VECTOR_WIDTH", "128", 0);
    context = EglContext::Create(&error);
    if (context) renderer = GlRenderer::Create({}, &error);
  }
};
Gpu& TheGpu() {
  static Gpu gpu;
  return gpu;
}

double g_clearSeconds = 0;  // per iteration, from BM_RenderClearOnly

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
  Gpu& gpu = TheGpu();
  if (!gpu.renderer) {
    state.SkipWithError(("no offscreen GL context: " + gpu.error).c_str());
    return;
  }
  gpu.context->MakeCurrent();
  gpu.renderer->ClearOnly(kWidth, kHeight, {0, 0, 0, 1});
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) gpu.renderer->ClearOnly(kWidth, kHeight, {0.2f, 0.3f, 0.4f, 1});
  g_clearSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                   static_cast<double>(state.iterations());
}
BENCHMARK(BM_RenderClearOnly)->Unit(benchmark::kMillisecond);

void BM_RenderFrame(benchmark::State& state) {
  Gpu& gpu = TheGpu();
  if (!gpu.renderer) {
    state.SkipWithError(("no offscreen GL context: " + gpu.error).c_str());
    return;
  }
  gpu.context->MakeCurrent();
  Screen::SetSize(kWidth, kHeight);
  Engine engine;
  FrameServices services(engine);
  BuildScene(engine.ActiveScene());
  engine.RunFrames(1);
  services.SetRenderer(gpu.renderer.get());
  services.RenderNow(engine);  // uploads meshes and glyphs once
  gpu.renderer->Finish();
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    services.RenderNow(engine);
    gpu.renderer->Finish();
  }
  double frame = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                 static_cast<double>(state.iterations());
  const RenderStats& s = gpu.renderer->Stats();
  state.counters["meshes"] = s.meshes;
  state.counters["ui_quads"] = s.uiQuads;
  state.counters["ui_batches"] = s.uiBatches;
  if (g_clearSeconds > 0) state.counters["x_clear_only"] = frame / g_clearSeconds;
  services.SetRenderer(nullptr);
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond);

}  // namespace
