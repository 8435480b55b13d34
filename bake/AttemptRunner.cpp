/*
 * Plays one attempt from boot to result in an engine that lives only for that call, and points the
 * process's state folder at a temporary one around such calls. RunAttempt seeds the random source,
 * moves progress to the wanted place, loads the first scene and ticks until the player is done,
 * has failed or runs out of frames. The environment variable is shared by the whole process, so a
 * ScopedStateFolder has to exist before RunAttempt starts and outlive it.
 */
#include "bake/AttemptRunner.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include <unistd.h>

#include "platform/app/Engine.h"
#include "platform/app/FrameServices.h"
#include "platform/app/SceneCatalog.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/math/Random.h"
#include "scene/UserDataManager.h"

namespace bake {

ScopedStateFolder::ScopedStateFolder() {
  if (const char* now = std::getenv("XDG_STATE_HOME")) _before = now;
  std::error_code ec;
  std::filesystem::path base = "/dev/shm";
  if (!std::filesystem::is_directory(base, ec)) base = std::filesystem::temp_directory_path(ec);
  // mkdtemp replaces the six X's in place, so the string must be writable. It names a real folder
  // only after success; otherwise _dir stays empty, which the fallback below and the destructor
  // both test for.
  std::string pattern = (base / "poise-measure-XXXXXX").string();
  if (::mkdtemp(pattern.data())) _dir = pattern;
  // Without a folder of its own the game keeps progress in memory (it says so once): still
  // never the player's folder.
  ::setenv("XDG_STATE_HOME", _dir.empty() ? "/nonexistent/poise-measure" : _dir.c_str(), 1);
}

ScopedStateFolder::~ScopedStateFolder() {
  // Unset and set-to-empty are kept apart: _before holds no value only when the variable was
  // absent.
  if (_before) ::setenv("XDG_STATE_HOME", _before->c_str(), 1);
  else ::unsetenv("XDG_STATE_HOME");
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  if (!_dir.empty()) std::filesystem::remove_all(_dir, ec);
}

AttemptOutcome RunAttempt(const AttemptSetup& setup) {
  AttemptOutcome out;
  const auto began = std::chrono::steady_clock::now();
  platform::Random::Seed(setup.seed);
  {
    platform::Engine engine({.headless = true});
    // The attempt's game starts at its place with nothing cleared, whatever earlier attempts
    // left in the state folder.
    UserDataManager& progress = UserDataManager::Of(engine);
    progress.Init();
    // Index 3 clears three places and so starts at the fourth; index 0 clears none.
    for (int i = 0; i < setup.index; ++i) {
      if (setup.mode == autoplay::Mode::Stage) progress.ClearStage();
      else progress.ClearPuzzle();
    }
    platform::FrameServices services(engine);
    platform::SceneCatalog catalog;
    if (!catalog.Load()) {
      out.failure = "no scene list to boot from";
      return out;
    }
    catalog.Install(engine);
    // When no temporary file can be had, the player writes to stdout, and stdout is then not
    // closed below.
    std::FILE* sink = std::tmpfile();
    autoplay::AutoPlayer player(engine, {.mode = setup.mode,
                                         .stages = 1,
                                         .humanSeed = setup.humanSeed,
                                         .untouched = setup.untouched,
                                         .out = sink ? sink : stdout});
    if (!engine.LoadSceneNow(0)) {
      out.failure = "the first scene did not load";
    } else {
      // The step is fixed at 1/60 s, so game time follows the frame count and not the machine's
      // speed. A failure is looked at before the results, so it wins even when a result exists.
      for (long f = 0; f < autoplay::AutoPlayer::kFrameBudget && !player.Done() && !player.Failed(); ++f)
        engine.Tick(1.0f / 60.0f);
      if (player.Failed()) out.failure = player.Failure();
      else if (player.Results().empty()) out.failure = "no result within the frame budget";
      else {
        out.ok = true;
        out.run = player.Results().front();
      }
    }
    if (sink) std::fclose(sink);
  }
  platform::Input::Reset();
  out.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  return out;
}

}  // namespace bake
