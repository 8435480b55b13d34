/*
 * Sends each log message to stderr, to an optional file and then to registered listeners,
 * rendering a stack trace only when a listener wants one for that type. All of it works on one
 * process-wide state, which takes no lock. Output comes before the listeners, so a message is
 * printed even when nested logging keeps it from them. A log file that fails once is given up, and
 * stderr takes its place until a file is set again.
 */
#include "platform/core/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <boost/stacktrace.hpp>

#include "platform/core/AppInfo.h"
#include "platform/core/FileIo.h"

namespace platform {

namespace {
struct LogState {
  struct Entry {
    int id;
    Log::Listener fn;
    LogTypes withTrace;
  };
  std::vector<Entry> listeners;
  int nextId = 1;
  FILE* file = nullptr;
  std::string filePath;
  bool fileFailed = false;  // said once; the file is then written no more
  bool toStderr = true;
  int depth = 0;  // a listener that logs must not recurse without end
  uint64_t tracesRendered = 0;
};
// Built on first use, so logging from another static initialiser finds it ready.
LogState& State() {
  static LogState s;
  return s;
}
}  // namespace

const char* LogTypeName(LogType type) {
  switch (type) {
    case LogType::Error: return "Error";
    case LogType::Assert: return "Assert";
    case LogType::Warning: return "Warning";
    case LogType::Log: return "Log";
    case LogType::Exception: return "Exception";
  }
  return "Log";
}

// The extra skipped frame is this function's own: Write passes 1, so two frames are dropped and
// the trace starts at Write's caller.
std::string Log::CurrentStackTrace(int skipFrames) {
  ++State().tracesRendered;
  // Capturing walks the stack for return addresses only; naming them (frame.name() and
  // source_file()) is what loads the symbol tables.
  boost::stacktrace::stacktrace st(static_cast<std::size_t>(skipFrames + 1), static_cast<std::size_t>(-1));
  std::string out;
  for (const auto& frame : st) {
    std::string name = frame.name();
    std::string file = frame.source_file();
    if (name.empty()) name = "??";
    out += name;
    if (!file.empty()) out += fmt::format(" ({}:{})", file, frame.source_line());
    out += '\n';
  }
  return out;
}

void Log::Write(LogType type, std::string_view message) {
  LogState& s = State();
  if (s.toStderr || s.file) {
    std::string line = type == LogType::Log ? std::string(message)
                                            : fmt::format("{}: {}", LogTypeName(type), message);
    if (s.toStderr) std::fprintf(stderr, "%s\n", line.c_str());
    if (s.file && !s.fileFailed) {
      // Flushing each line keeps it from being lost in the buffer if the program crashes, and
      // brings a full disk to light at once.
      if (std::fprintf(s.file, "%s\n", line.c_str()) < 0 || std::fflush(s.file) != 0) {
        s.fileFailed = true;
        std::fprintf(stderr, "%s: cannot write the log file %s (%s): its lines go to stderr only from here on\n",
                     AppInfo::Name().c_str(), s.filePath.c_str(), std::strerror(errno));
        // The line that failed would otherwise appear nowhere when stderr output is off.
        if (!s.toStderr) std::fprintf(stderr, "%s\n", line.c_str());
      }
    } else if (s.file && !s.toStderr) {
      std::fprintf(stderr, "%s\n", line.c_str());
    }
  }
  // A listener that logs comes back here one level deeper. Depths 0 to 4 pass, so five levels may
  // nest; a message from the fifth is printed but reaches no listener.
  if (s.listeners.empty() || s.depth > 4) return;
  ++s.depth;
  std::string condition(message);
  bool wanted = false;
  // One trace serves all the listeners that asked for this type; the others get an empty string.
  for (const auto& e : s.listeners) wanted = wanted || e.withTrace.Has(type);
  const std::string stack = wanted ? CurrentStackTrace(1) : std::string();
  const std::string none;
  // Copy: a listener may add or remove listeners.
  std::vector<LogState::Entry> copy = s.listeners;
  // The copy also means that a listener removed during this round is still called in it.
  for (auto& e : copy) e.fn(condition, e.withTrace.Has(type) ? stack : none, type);
  --s.depth;
}

int Log::AddListener(Listener listener, LogTypes withTrace) {
  LogState& s = State();
  // Ids start at 1 and are not reused after a removal, so an old id cannot remove a newer
  // listener.
  int id = s.nextId++;
  s.listeners.push_back({id, std::move(listener), withTrace});
  return id;
}

uint64_t Log::StackTracesRendered() { return State().tracesRendered; }

void Log::RemoveListener(int id) {
  auto& v = State().listeners;
  std::erase_if(v, [id](const LogState::Entry& e) { return e.id == id; });
}

void Log::RemoveAllListeners() { State().listeners.clear(); }

bool Log::SetFile(const std::string& path, std::string* why) {
  LogState& s = State();
  // The old file is closed before the new one is tried, so a failed call leaves no log file; an
  // empty path does so on purpose and succeeds.
  if (s.file) {
    std::fclose(s.file);
    s.file = nullptr;
  }
  s.fileFailed = false;
  s.filePath = path;
  if (path.empty()) return true;
  // Never blocks: a pipe is taken only when someone reads it already.
  FileOpen opened = OpenRegularFile(path, O_WRONLY | O_CREAT | O_APPEND, 0644, true);
  if (!opened) {
    if (why) *why = opened.error;
    return false;
  }
  // On success the stream owns the descriptor and fclose will close it; on failure it is still
  // ours to close.
  s.file = ::fdopen(opened.fd, "a");
  if (!s.file) {
    if (why) *why = path + ": " + std::strerror(errno);
    ::close(opened.fd);
    return false;
  }
  return true;
}

void Log::SetStderr(bool enabled) { State().toStderr = enabled; }
bool Log::StderrEnabled() { return State().toStderr; }

}  // namespace platform
