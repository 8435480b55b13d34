#pragma once
// One attempt of the built-in player at one stage or puzzle of the list, in a headless
// engine of its own: the game booted from its first scene, progress set to the place in
// the list (as a player who got that far), the player pressing the lobby's button and
// playing until it reports. The content tools measure with it; the player inside still
// acts only through scripted touches.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "autoplay/AutoPlayer.h"

namespace bake {

struct AttemptSetup {
  autoplay::Mode mode = autoplay::Mode::Stage;
  int index = 0;                        // place in the settings' list, from 0
  uint32_t seed = 5489u;                // the engine's random source (the finish roll)
  std::optional<uint32_t> humanSeed = std::nullopt;  // set: a person's hand (autoplay::HumanHand)
  bool untouched = false;               // no piece is touched: the start, once settled
};

struct AttemptOutcome {
  bool ok = false;      // the player reported; else `failure` says why not
  std::string failure;
  autoplay::FinishedRun run;
  double wallSeconds = 0;
};

// Progress is set to the attempt's place (the places before it cleared), and the game
// saves it: run attempts inside a ScopedStateFolder, never in the player's state folder.
AttemptOutcome RunAttempt(const AttemptSetup& setup);

// While it lives, the game's state folder (progress, play events, crash report) is a fresh
// temporary folder of its own (XDG_STATE_HOME pointed there, in memory where the system
// has a memory file system), removed with everything in it at the end, and the folder
// before is restored. Measuring thousands of attempts touches nothing of the player's.
class ScopedStateFolder {
 public:
  ScopedStateFolder();
  ~ScopedStateFolder();
  ScopedStateFolder(const ScopedStateFolder&) = delete;
  ScopedStateFolder& operator=(const ScopedStateFolder&) = delete;
  const std::filesystem::path& Folder() const { return _dir; }

 private:
  std::filesystem::path _dir;
  std::optional<std::string> _before;
};

}  // namespace bake
