#pragma once
// The engine's recorder and player of runs. Recording, it notes at each frame's start the
// delta time and what the window told (pause, screen size, density), and at the input step
// every touch, turn and key queued for that frame, whoever queued them; at the end of each
// attempt (the game says when) it takes the run's state hash and writes the run so far as
// a replay file (ReplayFormat.h) into its folder, keeping the newest `keep`. Playing, it
// replaces the live input of each frame by the recorded one, through the same queues, so a
// replay goes the way a player's touches go; at the end of the replay's attempt it prints
// that attempt's result line and hash and ends the run.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app/ReplayFormat.h"

namespace platform {

class Engine;

struct ReplayRecordOptions {
  std::filesystem::path folder;  // empty: attempts are hashed and told, not saved
  int keep = 100;
  uint32_t seed = 0;
  std::string content;           // digest of the content folder
  nlohmann::json start = nlohmann::json::object();  // what the game needs to start alike
};

// One attempt's end as the run saw it.
struct AttemptReport {
  int attempt = 0;     // from 1, in the run
  std::string hash;    // the state hash
  std::string line;    // the result line: the game's fields and "hash"
  std::string file;    // the replay written for it; empty when none
};

class ReplaySession {
 public:
  enum class Mode { Off, Record, Play };
  static constexpr const char* kFilePrefix = "attempt-";

  void Record(ReplayRecordOptions options);
  // Plays `read` back from the run's first frame; `file` names it in what is said.
  // `status`, when given, receives ExitStatus() as it changes (it outlives the engine).
  void Play(ReplayRead read, std::string file, std::FILE* out = stdout, int* status = nullptr);
  Mode GetMode() const { return _mode; }

  // The engine's: at the very start of a frame (returns the delta time to run it with), at
  // the input step (after every source queued its events, before they are applied), and
  // when the window pauses or resumes the game (false: the live pause is not applied).
  float BeginFrame(Engine& engine, float dt);
  void AtInputStep();
  bool NotePause(bool paused);
  // Playing, before the replay's attempt begins: no need to wait for the display.
  bool FastForward() const { return _mode == Mode::Play && _frame + 1 < _replay.data.attemptFrame; }

  // The game's: an attempt starts, and ends with its result (a JSON object of the game's
  // own fields) and the game's part of the state (its score, as StateBytes).
  void AttemptStarted();
  void AttemptEnded(Engine& engine, const nlohmann::json& result, std::string_view gameState);

  const std::optional<AttemptReport>& LastAttempt() const { return _last; }

  // Watching an attempt again is the program's business (another window, another run):
  // it is handed the replay file and says whether it could start.
  using Viewer = std::function<bool(const std::string& file)>;
  void SetViewer(Viewer viewer) { _viewer = std::move(viewer); }
  // Whether the last attempt was kept and can be watched; watching it (false, with a line
  // saying why, when it cannot).
  bool CanWatchLast() const { return _viewer && _last && !_last->file.empty(); }
  bool WatchLast();
  int Attempts() const { return _attempts; }
  // Playing: 0 once the attempt ended as recorded, 1 otherwise (also before it ended).
  int ExitStatus() const { return _status; }

  // The replay files of `folder`, oldest first.
  static std::vector<std::filesystem::path> Files(const std::filesystem::path& folder);

 private:
  void FlushFrame();
  std::string Save(const AttemptReport& report, const nlohmann::json& result);
  void Prune();

  Mode _mode = Mode::Off;
  ReplayRecordOptions _record;
  ReplayStreamWriter _writer;
  ReplayFrame _current;
  bool _currentWritten = true;
  int64_t _frame = -1;
  int64_t _attemptFrame = 0;
  float _lastDt = -1;
  int _lastWidth = 0, _lastHeight = 0;
  float _lastDpi = -1;
  bool _lastDpiReported = false;
  std::vector<bool> _pauses;
  bool _saidUnsaved = false;

  ReplayRead _replay;
  std::string _file;
  std::FILE* _out = stdout;
  size_t _next = 0;       // the next recorded frame with events
  float _playDt = 0;
  const ReplayFrame* _playing = nullptr;
  int _status = 1;
  int* _statusOut = nullptr;
  bool _over = false;

  int _attempts = 0;
  std::optional<AttemptReport> _last;
  Viewer _viewer;
};

}  // namespace platform
