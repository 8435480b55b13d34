// Frame cost of the scene and routine machinery, with heap allocations counted.
#include <benchmark/benchmark.h>

#include "bench/AllocCounter.h"
#include "platform/app/Engine.h"
#include "platform/scene/Scene.h"

namespace {

class Spinner : public platform::Component {
 public:
  void Update() override { Node().SetLocalPosition(Node().LocalPosition() + platform::Vec3(0.001f, 0, 0)); }
};

class Waiter : public platform::Component {
 public:
  void Start() override { StartRoutine(Loop()); }
  platform::Routine Loop() {
    for (;;) co_await platform::NextFrame{};
  }
};

void BM_SceneTick(benchmark::State& state) {
  platform::Engine engine;
  auto& scene = engine.ActiveScene();
  for (int i = 0; i < state.range(0); ++i) {
    auto* o = scene.CreateObject("o");
    o->AddComponent<Spinner>();
    o->AddComponent<Waiter>();
  }
  engine.RunFrames(3);  // starts done, routines waiting
  int64_t frames = 0;
  poise_bench::AllocCounter counter;
  for (auto _ : state) {
    engine.Tick(1.0f / 60.0f);
    ++frames;
  }
  // Read before the counter's own name is made: a name too long for the string's inline
  // buffer and the map node are allocations of the report, not of the loop.
  const int64_t allocations = counter.Count();
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  state.counters["objects"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_SceneTick)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
