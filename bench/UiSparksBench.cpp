// A frame of the result's shower of sparks (UiParticles): the sparks stepped by the engine's
// frame, the UI laid out and its draw list built, with heap allocations counted (those of
// the tick itself apart: sparks_allocs_per_frame is what the sparks add); against a
// bare loop doing the same work on a plain array of the same sparks into a reserved quad
// list (x_bare), at several pool sizes so that growth shows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "bench/AllocCounter.h"
#include "platform/app/Engine.h"
#include "platform/render/DrawList.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiDraw.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiParticles.h"
#include "platform/ui/UiRect.h"

namespace {

using namespace platform;

constexpr float kDt = 1.0f / 60.0f;
double g_bareSeconds[3] = {0, 0, 0};

int SizeIndex(int sparks) { return sparks <= 64 ? 0 : (sparks <= 192 ? 1 : 2); }

UiSparkBurst Burst(int count) {
  UiSparkBurst b;
  b.at = {0, 200};
  b.spread = {300, 300};
  b.count = count;
  b.drag = 0.6f;
  b.lifeMin = 1.0f;
  b.lifeMax = 1.8f;
  b.gravity = {0, -90};
  return b;
}

void BM_UiSparksFrame(benchmark::State& state) {
  const int sparks = static_cast<int>(state.range(0));
  Engine engine;
  Scene& scene = engine.ActiveScene();
  SceneObject* canvas = scene.CreateObject("Canvas");
  canvas->AddComponent<UiCanvas>();
  canvas->AddComponent<UiRect>();
  SceneObject* layer = scene.CreateObject("Sparks", &canvas->Node());
  auto* rect = layer->AddComponent<UiRect>();
  rect->AnchorMin = {0, 0};
  rect->AnchorMax = {1, 1};
  rect->Size = {0, 0};
  auto* particles = layer->AddComponent<UiParticles>();
  particles->Capacity = sparks;
  engine.RunFrames(2);  // Awake made the pool
  std::vector<UiElement> order;
  UiDrawList list;
  // The allocations made inside Engine::Tick itself, which an empty scene's tick makes too
  // (BM_SceneTick), told apart from what the sparks, the layout and the draw list add.
  int64_t tickAllocations = 0;
  poise_bench::AllocCounter* counting = nullptr;
  auto frame = [&] {
    // Kept full, as at the height of the shower.
    if (particles->AliveCount() < sparks) particles->Emit(Burst(sparks - particles->AliveCount()));
    const int64_t before = counting ? counting->Count() : 0;
    engine.Tick(kDt);
    if (counting) tickAllocations += counting->Count() - before;
    order.clear();
    engine.Layout().Run(scene, {720, 1280}, &order);
    list.Clear();
    BuildUiDrawList(order, nullptr, list);
    benchmark::DoNotOptimize(list.quads.data());
  };
  for (int i = 0; i < 3; ++i) frame();  // every buffer grown to its size
  int64_t frames = 0;
  poise_bench::AllocCounter counter;
  counting = &counter;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    frame();
    ++frames;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Read before the counter's own name is made (see StageBench.cpp).
  const int64_t allocations = counter.Count();
  counting = nullptr;
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  state.counters["sparks_allocs_per_frame"] =
      static_cast<double>(allocations - tickAllocations) / static_cast<double>(frames);
  state.counters["quads"] = static_cast<double>(list.quads.size());
  const double bare = g_bareSeconds[SizeIndex(sparks)];
  if (bare > 0) state.counters["x_bare"] = seconds / static_cast<double>(frames) / bare;
}

// The same sparks in a plain array, moved and turned into the same two quads each, with
// no engine, scene or layout around them.
struct BareSpark {
  Vec2 p, v, g;
  float drag, age, life, size, angle, spin;
};

void BM_UiSparksBare(benchmark::State& state) {
  const int sparks = static_cast<int>(state.range(0));
  std::vector<BareSpark> pool;
  pool.reserve(static_cast<size_t>(sparks));
  std::vector<UiQuad> quads;
  quads.reserve(static_cast<size_t>(sparks) * 2);
  unsigned seed = 1;
  auto uniform = [&seed](float lo, float hi) {
    seed = seed * 1103515245u + 12345u;
    return lo + (hi - lo) * static_cast<float>((seed >> 8) & 0xFFFF) / 65535.0f;
  };
  auto frame = [&] {
    while (static_cast<int>(pool.size()) < sparks)
      pool.push_back({{uniform(-300, 300), uniform(-100, 500)}, {uniform(-40, 40), uniform(-90, -20)}, {0, -90}, 0.6f, 0,
                      uniform(1, 1.8f), uniform(8, 16), uniform(0, 90), uniform(-180, 180)});
    for (BareSpark& s : pool) {
      s.age += kDt;
      s.v = (s.v + s.g * kDt) * (1 - s.drag * kDt);
      s.p = s.p + s.v * kDt;
      s.angle += s.spin * kDt;
    }
    for (size_t i = 0; i < pool.size();) {
      if (pool[i].age >= pool[i].life) {
        pool[i] = pool.back();
        pool.pop_back();
      } else {
        ++i;
      }
    }
    quads.clear();
    for (const BareSpark& s : pool) {
      const float t = s.age / s.life, size = s.size * (1 - 0.6f * t);
      const Vec2 a{std::cos(s.angle * 0.0174533f), std::sin(s.angle * 0.0174533f)}, b{-a.y, a.x};
      for (const auto& [x, y] : {std::pair{a, b}, std::pair{b, a * -1.0f}}) {
        UiQuad q;
        const Vec2 c = s.p + Vec2{360, 640};
        q.pos[0] = c - x * size;
        q.pos[1] = c - y * (size * 0.3f);
        q.pos[2] = c + x * size;
        q.pos[3] = c + y * (size * 0.3f);
        q.color = Color{1, 1, 1, 1 - t * t};
        quads.push_back(q);
      }
    }
    benchmark::DoNotOptimize(quads.data());
  };
  for (int i = 0; i < 3; ++i) frame();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) frame();
  g_bareSeconds[SizeIndex(sparks)] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                                     static_cast<double>(state.iterations());
  state.counters["quads"] = static_cast<double>(quads.size());
}

}  // namespace

// The bare loop first, so that each size's frame can report its ratio against it.
BENCHMARK(BM_UiSparksBare)->Arg(64)->Arg(192)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UiSparksFrame)->Arg(64)->Arg(192)->Arg(1024)->Unit(benchmark::kMicrosecond);
