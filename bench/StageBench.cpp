// Stage play, frame by frame, on the shipped stage with the most objects (found at run time
// among the listed stages, so the figures follow the content), with heap allocations
// counted:
//   BM_StagePlayFrame    one headless frame of the in-game scene in play, an object held by
//                        its HUD's centre handle and moving with the finger: input and UI
//                        events, the touch controller's step, physics, the HUDs, the gauge;
//   BM_StageBareBullet   the same bodies (every simulated body and static collider of that
//                        scene, with the engine's own shapes) stepped straight on Bullet for
//                        one frame, the held body pushed as the controller pushes it (and
//                        what lies about it woken, as the engine wakes it).
// Goal: StagePlayFrame / StageBareBullet <= 1.5, allocs_per_frame 0.
//   BM_DefeatBreakFrame  the frame in which every object of that stage breaks apart.
// Goal: under 8 ms.
#include <cmath>
#include <memory>

#include <benchmark/benchmark.h>

#include "bench/AllocCounter.h"
#include "bench/StagePlay.h"

namespace {

using poise_bench::BareStage;
using poise_bench::StageInPlay;
using poise_bench::kFrame;

void BM_StagePlayFrame(benchmark::State& state) {
  StageInPlay play;
  if (!play.playing || !play.Hold()) {
    state.SkipWithError("the busiest stage did not come into play");
    return;
  }
  for (int i = 0; i < 120; ++i) play.MoveFrame();  // pools and buffers at their size
  int64_t frames = 0;
  poise_bench::AllocCounter counter;
  for (auto _ : state) {
    play.MoveFrame();
    ++frames;
  }
  // Read before the counter's own name is made: a name too long for the string's inline
  // buffer and the map node are allocations of the report, not of the loop.
  const int64_t allocations = counter.Count();
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  // What Bullet had to do, to be held against the bare run's figures.
  int awake = 0;
  for (const platform::PhysicsBody* b : play.engine.ActiveScene().FindComponents<platform::PhysicsBody>())
    awake += b->IsSimulated() && !b->IsKinematic() && !b->IsSleeping();
  state.counters["awake_bodies"] = awake;
  state.counters["touching_pairs"] = play.engine.ActiveScene().System<platform::PhysicsWorld>().TouchingPairCount();
  state.counters["stage"] = play.stage.id;
  state.counters["objects"] = static_cast<double>(play.stage.objects);
}
BENCHMARK(BM_StagePlayFrame)->Unit(benchmark::kMicrosecond);

void BM_StageBareBullet(benchmark::State& state) {
  StageInPlay play;
  if (!play.playing || !play.Hold()) {
    state.SkipWithError("the busiest stage did not come into play");
    return;
  }
  BalancingObject& object = *play.Stage()->BalancingObjects()[0];
  const platform::PhysicsBody* held = nullptr;
  if (platform::SceneObject* main = object.MainBasicModel()) held = main->GetComponent<platform::PhysicsBody>();
  // How far the engine moves the held object in a frame of the finger's path.
  play.MoveFrame();  // the finger's first move jumps to the start of its path
  const float x0 = object.MainModelPosition().x;
  play.MoveFrame();
  const float perFrame = std::abs(object.MainModelPosition().x - x0);
  BareStage bare(play.engine.ActiveScene(), held);
  const float perStep = perFrame * kFrame / platform::Time::kFixedDeltaTime;
  int step = 0;
  for (int i = 0; i < 120; ++i) bare.Frame(0);
  for (auto _ : state) {
    step = step >= 40 ? -40 : step + 1;
    bare.Frame(step < 0 ? -perStep : perStep);
  }
  state.counters["bodies"] = static_cast<double>(bare.bodies.size());
  state.counters["awake_bodies"] = bare.Awake();
  state.counters["touching_pairs"] = bare.TouchingPairs();
  state.counters["move_per_frame"] = perFrame;
}
BENCHMARK(BM_StageBareBullet)->Unit(benchmark::kMicrosecond);

void BM_DefeatBreakFrame(benchmark::State& state) {
  size_t objects = 0;
  int id = -1;
  for (auto _ : state) {
    state.PauseTiming();
    auto play = std::make_unique<StageInPlay>();
    if (!play->playing) {
      state.SkipWithError("the busiest stage did not come into play");
      return;
    }
    BalancingStage* stage = play->Stage();
    objects = stage->BalancingObjects().size();
    id = stage->Id();
    state.ResumeTiming();
    stage->TryCheckAnswer();  // every object breaks apart
    play->engine.Tick(kFrame);
    state.PauseTiming();
    for (const auto& o : stage->BalancingObjects())
      if (o->PhysicState() != EBObjPhysicState::FailFinish) state.SkipWithError("an object did not break");
    play.reset();
    state.ResumeTiming();
  }
  state.counters["stage"] = id;
  state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_DefeatBreakFrame)->Unit(benchmark::kMillisecond)->Iterations(12);

}  // namespace
