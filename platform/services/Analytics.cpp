/*
 * Appends events as JSON lines to a local file that stays open from a successful Initialize until
 * destruction. The open handle is also the on switch: it is set only once the opt-out check, the
 * folder and the open have all passed, and recording returns at once while it is null. Initialize
 * therefore has to come before any event, and may be called again after a failure.
 */
#include "platform/services/Analytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <nlohmann/json.hpp>

#include "platform/core/FileIo.h"
#include "platform/core/Log.h"
#include "platform/services/StateDirectory.h"

namespace platform::services {

namespace {
std::string UtcNow() {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}
}  // namespace

LocalAnalytics::LocalAnalytics(std::filesystem::path file) : _path(std::move(file)) {}

LocalAnalytics::~LocalAnalytics() {
  if (_file) std::fclose(_file);
}

// Only the exact value "1" counts; "0", "true" or an empty value leaves recording on.
bool LocalAnalytics::TurnedOff() {
  const char* off = std::getenv("POISE_NO_ANALYTICS");
  return off && std::strcmp(off, "1") == 0;
}

void LocalAnalytics::Initialize() {
  if (_file) return;
  if (TurnedOff()) {
    Log::Info("[Analytics] off (POISE_NO_ANALYTICS=1): no events are recorded");
    return;
  }
  if (_path.empty()) {
    auto dir = StateDirectory();
    if (!dir.empty()) _path = dir / "analytics-events.jsonl";
  }
  std::string why;
  if (!EnsureFolderOf(_path, &why)) {
    Log::Warningf("[Analytics.Initialize] no event file: {}", why);
    return;
  }
  // A regular file only (a named pipe would hang the start), private as the crash report is.
  FileOpen opened = OpenRegularFile(_path, O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (!opened) {
    Log::Warningf("[Analytics.Initialize] no event file: {}", opened.error);
    return;
  }
  ::fchmod(opened.fd, 0600);  // a file made by an earlier version was readable by all
  // From here the stream owns the descriptor, so fclose in the destructor closes both.
  _file = ::fdopen(opened.fd, "a");
  if (!_file) {
    ::close(opened.fd);
    Log::Warningf("[Analytics.Initialize] cannot open {}: {}", _path.string(), std::strerror(errno));
    return;
  }
  Record("run_start");
  Log::Infof("[Analytics] initialised; events go to {}", _path.string());
}

void LocalAnalytics::Record(const std::string& event) { RecordEvent(event, nlohmann::json::object()); }

void LocalAnalytics::RecordEvent(const std::string& event, const nlohmann::json& fields) {
  if (!_file) return;
  nlohmann::json line = {{"event", event}, {"time", UtcNow()}, {"pid", static_cast<long>(::getpid())}};
  // The common keys win: a caller's "time" is dropped because the line already has one. Fields
  // that are not an object are ignored, and the event is still written.
  if (fields.is_object())
    for (const auto& [key, value] : fields.items())
      if (!line.contains(key)) line[key] = value;
#ifdef POISE_VERSION
  line["version"] = POISE_VERSION;
#endif
  std::string text = line.dump() + "\n";
  // Flushed per event, so a later crash does not lose lines still sitting in the stdio buffer.
  if (std::fputs(text.c_str(), _file) < 0 || std::fflush(_file) != 0)
    Log::Warningf("[Analytics.Record] cannot write {}: {}", _path.string(), std::strerror(errno));
}

}  // namespace platform::services
