/*
 * Packs what a run starts from into a recording, and unpacks it again for a playback. RecordingFor
 * gathers the seed, the content digest, the language and the saved files, these as base64 in the
 * JSON `start`. Prepare checks a replay against the content, makes a temporary folder, points this
 * process's XDG variables at it and writes the saved files there, so it has to run before anything
 * loads settings or progress. The object owns that folder: moving hands it on, destruction removes
 * it.
 */
#include "main/ReplayRun.h"

#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "app/UserSettings.h"
#include "platform/app/ContentDigest.h"
#include "platform/app/Engine.h"
#include "platform/core/FileIo.h"
#include "platform/core/Log.h"
#include "platform/services/StateDirectory.h"
#include "scene/SavedProgress.h"

namespace poise_main {

namespace {

// Saved files are small; a bound keeps a huge one out of every replay.
constexpr uint64_t kMaxStartFile = 1u << 20;

std::filesystem::path ProgressFile() {
  // Asked anew on each call: the same function names the player's file while recording and the
  // playback's file once Prepare has set XDG_STATE_HOME.
  const std::filesystem::path dir = platform::services::StateDirectory();
  return dir.empty() ? dir : dir / SavedProgress::kFileName;
}

// A saved file's bytes as they were, in base64: they need not be UTF-8 for the JSON around.
void KeepFile(nlohmann::json& start, const char* field, const std::filesystem::path& file) {
  // Each early return leaves the field out, which RestoreFile takes as "the run began without this
  // file".
  if (file.empty()) return;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return;
  platform::FileRead read = platform::ReadRegularFile(file, kMaxStartFile);
  // An unreadable file is what the game meets too: it starts without it.
  if (read) start[field] = platform::EncodeBase64(read.data);
}

// Puts back a file the recording started with; false, with why, when the replay holds a
// broken one or it cannot be written.
bool RestoreFile(const nlohmann::json& start, const char* field, const std::filesystem::path& file,
                 const std::string& replay, std::string* why) {
  // No field means there was no such file at the start; that counts as success, and the fresh
  // folder stays without it.
  if (!start.contains(field)) return true;
  std::string bytes;
  if (!start[field].is_string() || !platform::DecodeBase64(start[field].get<std::string>(), bytes)) {
    *why = fmt::format("{}: field \"start.{}\": not base64", replay, field);
    return false;
  }
  std::string folderWhy;
  // mkdtemp makes only the top folder, so the folders below it have to be made before the write.
  if (file.empty() || !platform::services::EnsureFolderOf(file, &folderWhy)) {
    *why = fmt::format("cannot make a folder for the replay's {}: {}", file.string(), folderWhy);
    return false;
  }
  platform::FileWrite w = platform::WriteFileAtomic(file, bytes, 0600);
  if (!w) *why = w.error;
  return static_cast<bool>(w);
}

}  // namespace

platform::ReplayRecordOptions ReplayRun::RecordingFor(const std::string& contentDir, uint32_t seed,
                                                      const std::string& language) {
  platform::ReplayRecordOptions o;
  o.seed = seed;
  std::string why;
  o.content = platform::ContentDigest(contentDir, &why);
  // An empty digest means the content could not be read. The folder then stays unset, as it does
  // without a state folder, and nothing is saved.
  if (o.content.empty()) platform::Log::Warningf("[Replay] attempts are not kept: the content cannot be read: {}", why);
  else if (const std::filesystem::path state = platform::services::StateDirectory(); !state.empty())
    o.folder = state / "replays";
  o.start = {{"language", language}};
  // Read now, before the game runs, so later saves in the same run do not alter what its
  // recordings start from.
  KeepFile(o.start, "progress", ProgressFile());
  KeepFile(o.start, "settings", GameSettings::DefaultFile());
  return o;
}

platform::ReplaySession::Viewer ReplayRun::ViewerFor(const std::string& contentDir, bool headless) {
  // Captured by value, because the viewer is called long after this function's arguments are gone.
  return [contentDir, headless](const std::string& file) {
    // The program itself, whatever it was started as; the arguments go as they are, no
    // shell reads them.
    std::vector<std::string> args = {"poise", "--replay", file, "--content", contentDir};
    if (headless) args.push_back("--headless");
    std::vector<char*> argv;
    // These pointers lead into the strings of `args`, which must not grow or change from here
    // until the spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns the error number instead of setting errno, hence strerror(err).
    if (const int err = posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), ::environ); err != 0) {
      platform::Log::Warningf("[Replay] cannot start the replay of {}: {}", file, std::strerror(err));
      return false;
    }
    platform::Log::Infof("[Replay] the replay of {} plays in a run of its own (process {})", file, pid);
    // Reaped when it ends, so that it leaves no zombie behind.
    std::thread([pid] {
      int status = 0;
      // A signal can interrupt the wait with EINTR, and it is then tried again; any other result
      // ends the thread.
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
    return true;
  };
}

std::optional<ReplayRun> ReplayRun::Prepare(const std::string& file, const std::string& contentDir, std::string* why) {
  ReplayRun run;
  run._file = file;
  run._read = platform::ReadReplayFile(file);
  if (!run._read) {
    *why = run._read.error;
    return std::nullopt;
  }
  std::string digestWhy;
  const std::string digest = platform::ContentDigest(contentDir, &digestWhy);
  if (digest.empty()) {
    *why = "the content cannot be read to compare it with the replay's: " + digestWhy;
    return std::nullopt;
  }
  if (digest != run._read.data.content) {
    *why = fmt::format("{}: field \"content\": recorded with other content (digest {}), not this one in {} ({}); refused",
                       file, run._read.data.content, contentDir, digest);
    return std::nullopt;
  }
  const nlohmann::json& start = run._read.data.start;
  // Checked here so that Language() can later convert the field without a type error being thrown.
  if (start.contains("language") && !start["language"].is_string()) {
    *why = fmt::format("{}: field \"start.language\": not text", file);
    return std::nullopt;
  }
  const char* tmp = std::getenv("TMPDIR");
  // Only an absolute TMPDIR is used: /var/tmp gives /var/tmp/poise-replay-XXXXXX, while an unset,
  // empty or relative one falls back to /tmp.
  std::string pattern = (tmp && *tmp == '/' ? std::string(tmp) : std::string("/tmp")) + "/poise-replay-XXXXXX";
  // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) {
    *why = fmt::format("cannot make a folder to play {} in ({}): {}", file, pattern, std::strerror(errno));
    return std::nullopt;
  }
  // From here `run` owns the folder, and a failed return below removes it through the destructor.
  run._home = name.data();
  // Set before the RestoreFile calls, whose target paths are to lie in the new folder.
  setenv("XDG_STATE_HOME", (run._home / "state").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (run._home / "config").c_str(), 1);
  setenv("POISE_NO_ANALYTICS", "1", 1);
  if (!RestoreFile(start, "progress", ProgressFile(), file, why) ||
      !RestoreFile(start, "settings", GameSettings::DefaultFile(), file, why))
    return std::nullopt;
  return run;
}

ReplayRun::ReplayRun(ReplayRun&& other) noexcept
    : _read(std::move(other._read)), _file(std::move(other._file)), _home(std::move(other._home)) {
  // A moved-from path has no specified value; clearing it keeps the old object's destructor off
  // the folder.
  other._home.clear();
}

ReplayRun& ReplayRun::operator=(ReplayRun&& other) noexcept {
  if (this == &other) return *this;
  if (!_home.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(_home, ec);
  }
  _read = std::move(other._read);
  _file = std::move(other._file);
  _home = std::move(other._home);
  other._home.clear();
  return *this;
}

ReplayRun::~ReplayRun() {
  if (_home.empty()) return;
  // The error_code form does not throw on a file error, as a destructor must not; a folder that
  // cannot be removed is left behind.
  std::error_code ec;
  std::filesystem::remove_all(_home, ec);
}

std::string ReplayRun::Language() const {
  const nlohmann::json& start = _read.data.start;
  return start.contains("language") ? start["language"].get<std::string>() : std::string();
}

int ReplayRun::FrameBudget() const {
  // 600 recorded frames give 601. The cap of 1000000000 keeps the result within an int.
  const int64_t frames = _read.data.frameCount + 1;
  return static_cast<int>(std::min<int64_t>(frames, 1000000000));
}

void ReplayRun::Start(platform::Engine& engine, int* status) { engine.Replays().Play(_read, _file, stdout, status); }

}  // namespace poise_main
