// The stage score read every frame for the gauge: N objects, N answers, half of them
// linked to another object. Evaluation must not allocate.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "bench/AllocCounter.h"
#include "objects/BalancingObject.h"
#include "platform/app/Engine.h"
#include "platform/core/Log.h"
#include "platform/resources/ObjectBuilder.h"
#include "platform/resources/Resources.h"
#include "platform/resources/Template.h"
#include "stage/BalancingScoreCalculator.h"
#include "stage/PuzzleSettings.h"

namespace {

// Builds n objects and n answers before the timed loop, so that only GetScoreNormal is timed and
// counted. n must be at least 2, since links are taken modulo n / 2.
void BM_ScoreNormal(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  platform::Resources::SetRoot(POISE_SOURCE_DIR "/content");
  platform::Engine engine;
  platform::Template tmpl(nlohmann::json::parse(R"({"name": "Obj", "components": [{"type": "BalancingObject", "_mainBasicModel": "m"}],
      "children": [{"name": "Models", "children": [{"name": "Main", "id": "m"}]}]})"),
                          "bench.json");
  // Pairs of objects share an id; every other answer links to the next pair.
  BalancingScoreCalculator::ObjectList objects;
  for (int i = 0; i < n; ++i) {
    nlohmann::json desc = tmpl.Description();
    // desc is a copy, so the id set here does not reach tmpl, which serves every object.
    desc["components"][0]["_id"] = i / 2;
    platform::Template t(desc, "bench.json");
    auto* o = platform::Instantiate(t, engine.ActiveScene())->GetComponent<BalancingObject>();
    o->SetMainModelPosition({static_cast<float>(i % 8), static_cast<float>(i / 8), 0});
    // 37 and 360 share no factor, so up to 360 objects all get different angles: i = 10 gives 370
    // % 360 = 10.
    o->SetMainModelRotationZ(static_cast<float>((i * 37) % 360));
    objects.emplace_back(o);
  }
  BalancingScoreCalculator::AnswerList answers(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    BalancingStageAnswer& a = answers[static_cast<size_t>(i)];
    a.AnswerIndex = i;
    a.BalancingObjectId = i / 2;
    a.AnswerRotationZ = static_cast<float>((i * 11) % 360);
    if (i % 2 == 0) {
      // With n = 4, answer 0 links to id 1 and answer 2 wraps round to id 0. The first object of
      // pair k sits at 2k, hence objects[2] and objects[0].
      const int linked = (i / 2 + 1) % (n / 2);
      a.LinkedBalancingObjectId = linked;
      a.LinkedBalancingObject = objects[static_cast<size_t>(linked * 2)];
      a.AngleNormalForLInkedObject = {1, 0, 0};
      a.LengthForLinkedObject = 1;
    }
  }
  BalancingScoreCalculator calc;
  if (!calc.Init(&objects, &answers)) state.SkipWithError("Init failed");
  // Called once ahead of the counter, so that what only a first call allocates is not charged to
  // the loop.
  float sink = calc.GetScoreNormal();
  int64_t calls = 0;
  poise_bench::AllocCounter counter;
  for (auto _ : state) {
    sink += calc.GetScoreNormal();
    ++calls;
  }
  // Read before the entries of state.counters are made, as those allocate too.
  const int64_t allocations = counter.Count();
  // Keeps the sum in use, so the compiler cannot drop the scoring calls as dead code.
  benchmark::DoNotOptimize(sink);
  state.counters["allocs_per_call"] = static_cast<double>(allocations) / static_cast<double>(calls);
  state.counters["objects"] = n;
}
BENCHMARK(BM_ScoreNormal)->Arg(4)->Arg(32)->Arg(256)->Unit(benchmark::kMicrosecond);

}  // namespace
