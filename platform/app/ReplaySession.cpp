/*
 * Each frame is gathered in _current and written to the stream one step late, by the next
 * BeginFrame or by Save, because the input step adds to it after BeginFrame opened it. Playback
 * walks the recorded frames with _next: BeginFrame picks the entry for the current frame and
 * applies its clock and window events, AtInputStep then queues its touches, turns and keys.
 * BeginFrame must therefore come before AtInputStep in a frame. AttemptEnded closes the loop,
 * hashing the scene, clock and game state, then saving or comparing the result; once _over is set,
 * a playback judges nothing more.
 */
#include "platform/app/ReplaySession.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include <fmt/format.h>

#include "platform/app/Engine.h"
#include "platform/app/StateHash.h"
#include "platform/core/FileIo.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/input/Keys.h"

namespace platform {

namespace {

// Compares representation, not value: 0.0 and -0.0 count as different, and a NaN equals the same
// NaN. Replayed floats have to match exactly, so no tolerance is wanted here.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

ReplayEvent Event(ReplayEvent::Type type) {
  ReplayEvent e;
  e.type = type;
  return e;
}

// The engine's own part of the state beside the scene: the clock.
void AppendClock(const Time& time, StateBytes& out) {
  double gameTime = time.GameTime();
  uint64_t bits = 0;
  std::memcpy(&bits, &gameTime, sizeof bits);
  out.Text("clock").I64(time.FrameCount()).U64(bits).F32(time.TimeScale());
}

}  // namespace

void ReplaySession::Record(ReplayRecordOptions options) {
  _mode = Mode::Record;
  _record = std::move(options);
}

void ReplaySession::Play(ReplayRead read, std::string file, std::FILE* out, int* status) {
  _mode = Mode::Play;
  _replay = std::move(read);
  _file = std::move(file);
  _out = out;
  // Failure is the status from the outset, so a run that quits before its attempt is judged
  // reports 1.
  _status = 1;
  _statusOut = status;
  if (_statusOut) *_statusOut = _status;
}

float ReplaySession::BeginFrame(Engine& engine, float dt) {
  ++_frame;
  if (_mode == Mode::Record) {
    // The previous frame is complete only now. On the first frame there is none, and
    // _currentWritten starts true so that nothing is written.
    FlushFrame();
    _current = ReplayFrame{.index = _frame, .events = {}};
    _currentWritten = false;
    // Only changes are stored, and playback holds _playDt until the next one: deltas 0.016, 0.016,
    // 0.033 give events in frames 0 and 2. The initial -1 makes the first real delta count as a
    // change.
    if (!SameBits(dt, _lastDt)) {
      ReplayEvent e = Event(ReplayEvent::Type::DeltaTime);
      e.value = dt;
      _current.events.push_back(e);
      _lastDt = dt;
    }
    // Pauses arrive through NotePause, possibly between frames, so they are attached in order to
    // the frame that starts next.
    for (bool paused : _pauses) {
      ReplayEvent e = Event(ReplayEvent::Type::Pause);
      e.paused = paused;
      _current.events.push_back(e);
    }
    _pauses.clear();
    const Screen& screen = engine.GetScreen();
    if (screen.Width() != _lastWidth || screen.Height() != _lastHeight) {
      ReplayEvent e = Event(ReplayEvent::Type::Screen);
      e.width = _lastWidth = screen.Width();
      e.height = _lastHeight = screen.Height();
      _current.events.push_back(e);
    }
    // An unreported density is stored as 0. Since _lastDpi starts at -1, that 0 too is recorded in
    // the first frame.
    const float dpi = screen.DpiReported() ? screen.Dpi() : 0;
    if (!SameBits(dpi, _lastDpi)) {
      ReplayEvent e = Event(ReplayEvent::Type::Dpi);
      e.value = _lastDpi = dpi;
      _current.events.push_back(e);
    }
    return dt;
  }
  if (_mode != Mode::Play) return dt;
  _playing = nullptr;
  if (_over) return _playDt;
  // Frames count from 0, so a recording of 600 frames covers 0 to 599; reaching frame 600 means
  // the attempt did not end where it did when recorded, and the run fails.
  if (_frame >= _replay.data.frameCount) {
    Log::Errorf("[Replay] {}: the recording ends after {} frames, before its attempt {} ended", _file,
                _replay.data.frameCount, _replay.data.attempt);
    _over = true;
    _status = 1;
    engine.RequestQuit();
    return _playDt;
  }
  // At most one entry is taken per frame, which relies on the entries being in ascending order of
  // index. A frame with no entry leaves _playing null and gets no recorded events.
  if (_next < _replay.frames.size() && _replay.frames[_next].index == _frame) _playing = &_replay.frames[_next++];
  if (_playing)
    for (const ReplayEvent& e : _playing->events) {
      // Touch, turn and key events are passed over here; AtInputStep handles them from the same
      // _playing entry.
      switch (e.type) {
        case ReplayEvent::Type::DeltaTime: _playDt = e.value; break;
        case ReplayEvent::Type::Pause: engine.ActiveScene().NotifyPause(e.paused); break;
        case ReplayEvent::Type::Screen: engine.GetScreen().SetSize(e.width, e.height); break;
        case ReplayEvent::Type::Dpi: engine.GetScreen().SetDpi(e.value); break;
        default: break;
      }
    }
  return _playDt;
}

void ReplaySession::AtInputStep() {
  if (_mode == Mode::Record) {
    // The queues are read, not emptied, so the game still receives this input. Events are stored
    // by kind: touches, then the frame's turn as one figure, then keys.
    for (const TouchEvent& t : Input::Pending()) {
      ReplayEvent e = Event(ReplayEvent::Type::Touch);
      e.touch = t;
      _current.events.push_back(e);
    }
    if (const float turn = Input::PendingTurn(); turn != 0) {
      ReplayEvent e = Event(ReplayEvent::Type::Turn);
      e.value = turn;
      _current.events.push_back(e);
    }
    for (Key key : Keyboard::Pending()) {
      ReplayEvent e = Event(ReplayEvent::Type::Key);
      e.key = key;
      _current.events.push_back(e);
    }
    return;
  }
  if (_mode != Mode::Play) return;
  // Only what was recorded reaches the game: the live window's fingers and keys do not.
  Input::ClearPending();
  Keyboard::Reset();
  if (!_playing) return;
  for (const ReplayEvent& e : _playing->events) {
    switch (e.type) {
      case ReplayEvent::Type::Touch: Input::Push(e.touch); break;
      case ReplayEvent::Type::Turn: Input::PushTurn(e.value); break;
      case ReplayEvent::Type::Key: Keyboard::Push(e.key); break;
      default: break;
    }
  }
}

bool ReplaySession::NotePause(bool paused) {
  if (_mode == Mode::Record) _pauses.push_back(paused);
  // False while playing, because recorded pauses reach the scene through BeginFrame and a live one
  // would upset the replay.
  return _mode != Mode::Play;
}

void ReplaySession::FlushFrame() {
  // Save may write the frame before it is over; the flag keeps the next BeginFrame from writing it
  // a second time. Events added to _current in between would not reach the stream.
  if (_currentWritten) return;
  _writer.Write(_current);
  _currentWritten = true;
}

// _frame is -1 until the first BeginFrame, so an attempt started before it counts from frame 0.
void ReplaySession::AttemptStarted() { _attemptFrame = std::max<int64_t>(_frame, 0); }

void ReplaySession::AttemptEnded(Engine& engine, const nlohmann::json& result, std::string_view gameState) {
  if (_mode == Mode::Off || _over) return;
  AttemptReport report;
  report.attempt = ++_attempts;
  // The order of these appends is part of the hash: changing it makes existing recordings end
  // otherwise than recorded.
  StateBytes bytes;
  AppendSceneState(engine.ActiveScene(), engine.Layout(),
                   {static_cast<float>(engine.GetScreen().Width()), static_cast<float>(engine.GetScreen().Height())},
                   bytes);
  AppendClock(engine.GetTime(), bytes);
  bytes.Text(gameState);
  report.hash = Sha256Hex(bytes.Bytes());
  nlohmann::json line = result;
  // The hash joins the game's fields in the JSON that is saved, so the single comparison below
  // checks both. `result` has to be an object: indexing a number, string or array by key throws.
  line["hash"] = report.hash;
  report.line = line.dump();
  if (_mode == Mode::Record) {
    report.file = Save(report, line);
    if (report.file.empty()) Log::Infof("[Replay] attempt {}: {}", report.attempt, report.line);
    else Log::Infof("[Replay] attempt {}: {} saved to {}", report.attempt, report.line, report.file);
    _last = report;
    return;
  }
  _last = report;
  // Attempts before the recorded one must be played through to reach its state. With attempt 3
  // recorded, 1 and 2 are only logged and the third is judged.
  if (report.attempt < _replay.data.attempt) {
    Log::Infof("[Replay] attempt {} of the recording: {}", report.attempt, report.line);
    return;
  }
  std::fprintf(_out, "%s\n", report.line.c_str());
  std::fflush(_out);
  _over = true;
  if (line == _replay.data.result) {
    _status = 0;
    if (_statusOut) *_statusOut = 0;
    Log::Infof("[Replay] {}: attempt {} ended as recorded, state hash {}", _file, report.attempt, report.hash);
  } else {
    _status = 1;
    Log::Errorf("[Replay] {}: attempt {} ended otherwise than recorded: recorded {}, played {}", _file, report.attempt,
                _replay.data.result.dump(), report.line);
  }
  engine.RequestQuit();
}

bool ReplaySession::WatchLast() {
  if (!CanWatchLast()) {
    Log::Warning("[Replay] there is no kept attempt to watch again");
    return false;
  }
  Log::Infof("[Replay] watching attempt {} again from {}", _last->attempt, _last->file);
  return _viewer(_last->file);
}

// Each file holds the whole run from its first frame, since _writer is not cleared between
// attempts; attempt 3's file replays 1 and 2 as well. An empty return means nothing was kept.
std::string ReplaySession::Save(const AttemptReport& report, const nlohmann::json& result) {
  if (_record.folder.empty()) return {};
  FlushFrame();
  ReplayData data;
  data.seed = _record.seed;
  data.content = _record.content;
  data.start = _record.start;
  data.attempt = report.attempt;
  data.attemptFrame = _attemptFrame;
  data.frameCount = _frame + 1;
  data.stream = _writer.Bytes();
  data.result = result;
  // Folder errors are not reported here; if the folder is unusable, the write below fails and says
  // so. Permissions are set only on a folder just created.
  std::error_code ec;
  // The player's own, like the state folder it is in.
  if (std::filesystem::create_directories(_record.folder, ec))
    std::filesystem::permissions(_record.folder, std::filesystem::perms::owner_all, ec);
  // Named by when and by which run, so that the names sort oldest first.
  char stamp[32] = {};
  // UTC, so that a daylight saving change cannot put a newer file before an older one.
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  const std::filesystem::path file =
      _record.folder / fmt::format("{}{}-{}-{:03}.json", kFilePrefix, stamp, static_cast<long>(getpid()), report.attempt);
  FileWrite written = WriteFileAtomic(file, WriteReplay(data), 0600);
  if (!written) {
    // Said once per session, or a full disk would repeat the warning at each attempt.
    if (!_saidUnsaved) Log::Warningf("[Replay] attempts are not kept: {}", written.error);
    _saidUnsaved = true;
    return {};
  }
  // Only after a successful write, so a failed save costs no older replay.
  Prune();
  return file.string();
}

std::vector<std::filesystem::path> ReplaySession::Files(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // A missing or unreadable folder ends the loop at once and gives an empty list; an error on the
  // way keeps what was found so far.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(kFilePrefix, 0) == 0 && it->path().extension() == ".json" && it->is_regular_file(ec))
      files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

void ReplaySession::Prune() {
  std::vector<std::filesystem::path> files = Files(_record.folder);
  const size_t keep = static_cast<size_t>(std::max(_record.keep, 1));
  // Written as a sum because files.size() - keep would wrap around when there are fewer files than
  // keep. With 103 files and keep 100, indexes 0 to 2 go, the oldest; keep is at least 1, so the
  // last in name order stays.
  for (size_t i = 0; i + keep < files.size(); ++i) {
    std::error_code ec;
    std::filesystem::remove(files[i], ec);
  }
}

}  // namespace platform
