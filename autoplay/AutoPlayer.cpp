/*
 * Plays the game from the engine's render hook. Each frame moves the current gesture on; once the
 * hands are idle, the mode's player gets a fresh PlayContext and may start the next one. Results
 * and failures come back through that context to Report and Fail, which ask the engine to quit
 * when the run is over. After that, frames are still counted but nothing is played, and ExitCode
 * sums up the run.
 */
#include "autoplay/AutoPlayer.h"

#include <algorithm>

#include <fmt/format.h>

#include "autoplay/PuzzlePlayer.h"
#include "autoplay/StagePlayer.h"
#include "platform/core/Log.h"
#include "platform/app/FrameServices.h"
#include "platform/app/ReplaySession.h"

namespace autoplay {

void PlayContext::Report(const FinishedRun& run) { player.Report(run); }
void PlayContext::Fail(const std::string& why) { player.Fail(why); }

AutoPlayer::AutoPlayer(platform::Engine& engine, AutoPlayOptions options)
    : _engine(engine),
      _options(options),
      _pace(options.paced ? Pace::Person() : Pace::Headless()),
      _hands(engine, _pace) {
  if (options.humanSeed) _human.emplace(*options.humanSeed);
  if (options.mode == Mode::Puzzle) _mode = std::make_unique<PuzzlePlayer>();
  else _mode = std::make_unique<StagePlayer>();
  engine.AddHook(this);
  // Watched in a window, the player shows where its finger is.
  if (options.paced)
    if (platform::FrameServices* services = engine.GetFrameServices()) services->SetShowScriptFingers(true);
}

AutoPlayer::~AutoPlayer() {
  // Only the address is compared, so the hook is removed only from an engine that is still the
  // current one.
  if (platform::Engine::Current() == &_engine) _engine.RemoveHook(this);
}

void AutoPlayer::OnRender(platform::Engine& engine) {
  ++_frame;
  if (Failed() || Done()) return;
  if (!_mode) {
    Fail("this build's autoplay has no player for that mode");
    return;
  }
  _hands.Tick();
  if (_hands.Busy()) return;
  // Built anew for each step, so the view follows a scene change. It holds references into this
  // player and must not be kept after Step returns.
  PlayContext ctx{SceneView(engine.ActiveScene()), _hands, _pace, _frame, *this, _human ? &*_human : nullptr, _options.untouched};
  _mode->Step(ctx);
}

void AutoPlayer::Report(const FinishedRun& run) {
  _results.push_back(run);
  const std::string id = run.id >= 0 ? fmt::format(R"("id":{},)", run.id) : std::string();
  // The state hash the game's engine took at the result this line reports (a replay of the
  // attempt ends with the same); none for an attempt given up before its result.
  std::string hash;
  // Each attempt's hash is printed once: after a line for attempt 3, another report while 3 is
  // still the last carries none.
  if (const auto& attempt = _engine.Replays().LastAttempt(); run.finished && attempt && attempt->attempt > _hashedAttempt) {
    hash = fmt::format(R"(,"hash":"{}")", attempt->hash);
    _hashedAttempt = attempt->attempt;
  }
  // The id brings its own trailing comma and the hash its leading one, so the line stays valid
  // JSON when either is empty.
  std::fprintf(_options.out, "%s\n",
               fmt::format(R"({{"mode":"{}","index":{},{}"path":"{}","score":{:.4f},"outcome":"{}","frames":{}{}}})",
                           run.mode, run.index, id, run.path, run.score, !run.finished ? "unfinished" : run.success ? "success" : "defeat",
                           run.frames, hash)
                   .c_str());
  // Flushed so that a reader on a pipe gets each result as it happens.
  std::fflush(_options.out);
  if (Done()) _engine.RequestQuit();
}

void AutoPlayer::Fail(const std::string& why) {
  // The first reason is kept; later ones are often only its consequences.
  if (Failed()) return;
  _failure = why;
  platform::Log::Errorf("[AutoPlayer] {}", why);
  _engine.RequestQuit();
}

int AutoPlayer::FrameBudget(int stages) {
  // Multiplied in 64 bits, as 700000 stages would need 2520000000 frames, more than an int holds.
  // 90 stages give 324000, while 10 give 36000 and are raised to kFrameBudget, 216000.
  const long long wanted = static_cast<long long>(std::max(stages, 0)) * kFramesPerRun;
  return static_cast<int>(std::clamp<long long>(wanted, kFrameBudget, 1000000000LL));
}

int AutoPlayer::ExitCode(bool framesGiven) const {
  if (Failed()) return 1;
  // Without a stage limit there is nothing to fall short of, so only a failure gives 1.
  if (_options.stages > 0 && !Done() && !framesGiven) {
    platform::Log::Errorf("[AutoPlayer] only {} of {} finished within the frame budget of {} frames (--frames sets it)",
                          _results.size(), _options.stages, FrameBudget(_options.stages));
    return 1;
  }
  return 0;
}

}  // namespace autoplay
