// The built-in player over the whole stage list, headless, as `poise --headless --autoplay
// --stages N` runs it: from the boot scene through the lobby, every stage built by touch,
// finished, its result and Next.
//   BM_StageAutoplay  one such run per iteration; game_s is the game time it plays,
//                     game_s_per_s that game time per second of wall clock.
// Goal: game_s_per_s >= 100.
#include <cstdio>
#include <memory>

#include <benchmark/benchmark.h>

#include "autoplay/AutoPlayer.h"
#include "bake/AttemptRunner.h"
#include "platform/app/Engine.h"
#include "platform/app/FrameServices.h"
#include "platform/app/SceneCatalog.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/resources/Resources.h"
#include "scene/UserDataManager.h"
#include "stage/PuzzleSettings.h"
#include "stage/StageSettings.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void BM_StageAutoplay(benchmark::State& state) {
  platform::Resources::SetRoot(POISE_SOURCE_DIR "/content");
  platform::Log::SetStderr(false);
  double gameSeconds = 0;
  int stages = 0;
  for (auto _ : state) {
    platform::Engine engine({.headless = true});
    UserDataManager::Of(engine).Init();  // every round plays the list from its first stage
    platform::FrameServices services(engine);
    platform::SceneCatalog catalog;
    catalog.Load();
    catalog.Install(engine);
    auto settings = StageSettings::Get();
    stages = settings ? static_cast<int>(settings->StageIds().size()) : 0;
    std::FILE* out = std::tmpfile();
    autoplay::AutoPlayer player(engine, {.mode = autoplay::Mode::Stage, .stages = stages, .out = out});
    engine.LoadSceneNow(0);
    long frames = 0;
    for (; frames < autoplay::AutoPlayer::kFrameBudget && !player.Done() && !player.Failed(); ++frames)
      engine.Tick(kFrame);
    std::fclose(out);
    if (player.Failed() || !player.Done()) {
      state.SkipWithError("the built-in player did not finish the stage list");
      break;
    }
    gameSeconds += static_cast<double>(frames) * kFrame;
    platform::Input::Reset();
  }
  platform::Log::SetStderr(true);
  state.counters["stages"] = stages;
  state.counters["game_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kAvgIterations);
  state.counters["game_s_per_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StageAutoplay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

namespace {

// One attempt of a person's hand (autoplay::HumanHand) at a stage of the list, as the
// difficulty report measures it: a fresh headless engine booted, progress at the stage,
// the lobby's start pressed, the stage built with seeded misses, finished, its result.
//   BM_HumanHandStage/I  stage I of the list; wall time per attempt is the benchmark's
//                        time, game_s the game time one attempt plays.
// Goal: an attempt in well under a tenth of a second, so that the report's thousands of
// attempts take minutes.
void BM_HumanHandStage(benchmark::State& state) {
  platform::Resources::SetRoot(POISE_SOURCE_DIR "/content");
  platform::Log::SetStderr(false);
  bake::ScopedStateFolder stateFolder;
  double gameSeconds = 0;
  uint32_t seed = 1;
  for (auto _ : state) {
    bake::AttemptOutcome o = bake::RunAttempt({.mode = autoplay::Mode::Stage,
                                               .index = static_cast<int>(state.range(0)),
                                               .seed = seed,
                                               .humanSeed = seed});
    ++seed;
    if (!o.ok) {
      state.SkipWithError(o.failure.c_str());
      break;
    }
    gameSeconds += static_cast<double>(o.run.frames) / 60.0;
  }
  platform::Log::SetStderr(true);
  state.counters["game_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HumanHandStage)->Arg(0)->Arg(35)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
