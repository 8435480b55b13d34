#pragma once
// The log: every line goes to stderr (unless muted) and to the optional log file, and each
// listener sees it with its type and, for the types the listener asked for, its stack
// trace. A trace is dear: naming its frames loads the program's symbol and line tables
// (tens of megabytes, a tenth of a second), so it is captured only when some listener
// wants that line's trace and rendered once for all of them. Lines nobody wants a trace
// of (information lines, as a rule) cost a formatted string and nothing more.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace platform {

enum class LogType : int { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

const char* LogTypeName(LogType type);

// A set of log types.
class LogTypes {
 public:
  constexpr LogTypes() = default;
  constexpr LogTypes(std::initializer_list<LogType> types) {
    for (LogType t : types) _bits |= Bit(t);
  }
  static constexpr LogTypes All() {
    return {LogType::Error, LogType::Assert, LogType::Warning, LogType::Log, LogType::Exception};
  }
  constexpr bool Has(LogType t) const { return (_bits & Bit(t)) != 0; }
  constexpr bool Empty() const { return _bits == 0; }

 private:
  static constexpr unsigned Bit(LogType t) { return 1u << static_cast<unsigned>(t); }
  unsigned _bits = 0;
};

class Log {
 public:
  using Listener = std::function<void(const std::string& condition, const std::string& stackTrace,
                                      LogType type)>;

  static void Write(LogType type, std::string_view message);
  static void Error(std::string_view message) { Write(LogType::Error, message); }
  static void Warning(std::string_view message) { Write(LogType::Warning, message); }
  static void Info(std::string_view message) { Write(LogType::Log, message); }
  static void Exception(std::string_view message) { Write(LogType::Exception, message); }

  template <typename... Args>
  static void Errorf(fmt::format_string<Args...> f, Args&&... args) {
    Error(fmt::format(f, std::forward<Args>(args)...));
  }
  template <typename... Args>
  static void Infof(fmt::format_string<Args...> f, Args&&... args) {
    Info(fmt::format(f, std::forward<Args>(args)...));
  }
  template <typename... Args>
  static void Warningf(fmt::format_string<Args...> f, Args&&... args) {
    Warning(fmt::format(f, std::forward<Args>(args)...));
  }

  // Returns an id for RemoveListener. Lines of the types in `withTrace` reach the listener
  // with their stack trace; the others with an empty one.
  static int AddListener(Listener listener, LogTypes withTrace = {});
  static void RemoveListener(int id);
  static void RemoveAllListeners();

  // Appends every line to `path`; an empty path closes the file. False, with the reason in
  // `why`, when it cannot open (a folder, a pipe nobody reads). A write that fails later (a
  // full disk) is said once on stderr, and the lines go on to stderr.
  static bool SetFile(const std::string& path, std::string* why = nullptr);
  static void SetStderr(bool enabled);
  static bool StderrEnabled();

  // The current call stack as text, one frame per line.
  static std::string CurrentStackTrace(int skipFrames = 0);
  // How many stack traces have been rendered as text since the process started.
  static uint64_t StackTracesRendered();
};

}  // namespace platform
