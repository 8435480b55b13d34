// The benchmark program keeps what the game saves (progress, crash report) in a state
// folder of its own, made before any benchmark runs and removed at exit: a run never reads
// a player's progress nor leaves its own in the player's folder.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::filesystem::path& StateFolder() {
  static std::filesystem::path folder;
  return folder;
}

const bool kStateSet = [] {
  StateFolder() = std::filesystem::temp_directory_path() / ("poise-bench-state-" + std::to_string(::getpid()));
  setenv("XDG_STATE_HOME", StateFolder().c_str(), 1);
  setenv("POISE_NO_ANALYTICS", "1", 1);
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(StateFolder(), ec);
  });
  return true;
}();

}  // namespace
