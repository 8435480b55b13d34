#pragma once
// The command line's side of replays: what a run records its attempts with (the seed, the
// content's digest, and what the game starts from: the language, the saved progress and
// the settings), and the playback of one file with --replay: refused when the file is
// unsound or was recorded with other content or another version, else played in a fresh
// engine that starts as the recording did, in state and settings folders of its own (made
// for it and removed after it), so that a replay neither reads nor changes the player's.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/app/ReplaySession.h"

namespace platform {
class Engine;
}

namespace poise_main {

class ReplayRun {
 public:
  // The recording of a run's attempts into the state folder's "replays" (nothing is saved
  // without a state folder, but every attempt is still hashed).
  static platform::ReplayRecordOptions RecordingFor(const std::string& contentDir, uint32_t seed,
                                                    const std::string& language);

  // How "다시 보기" watches an attempt again: this program once more, with --replay, as a
  // process of its own (a window over the game's, or headless beside a headless run); the
  // game plays on meanwhile.
  static platform::ReplaySession::Viewer ViewerFor(const std::string& contentDir, bool headless);

  // Reads and checks `file` against the content of `contentDir`, and sets up the folders
  // the playback runs in (XDG_STATE_HOME, XDG_CONFIG_HOME; analytics off). Empty, with one
  // line in `why` naming the file and what is wrong, when it cannot be played.
  static std::optional<ReplayRun> Prepare(const std::string& file, const std::string& contentDir, std::string* why);

  ReplayRun(ReplayRun&& other) noexcept;
  ReplayRun& operator=(ReplayRun&& other) noexcept;
  ~ReplayRun();

  uint32_t Seed() const { return _read.data.seed; }
  std::string Language() const;
  // Headless frames enough for the recording, and one more to tell that it ran out.
  int FrameBudget() const;
  // Hands the recording to the engine; `status` receives 0 once its attempt ends as
  // recorded.
  void Start(platform::Engine& engine, int* status);

 private:
  ReplayRun() = default;
  platform::ReplayRead _read;
  std::string _file;
  std::filesystem::path _home;  // the playback's own folders; removed with it
};

}  // namespace poise_main
