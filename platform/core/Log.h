#pragma once
// The log: every line goes to stderr (unless muted) and to the optional log file, and each
// listener sees it with its stack trace and type. The stack trace is only rendered when a
// listener or the file needs it, so plain information lines stay cheap.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace platform {

enum class LogType : int { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

const char* LogTypeName(LogType type);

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

  // Returns an id for RemoveListener.
  static int AddListener(Listener listener);
  static void RemoveListener(int id);
  static void RemoveAllListeners();

  // Appends every line to `path`; an empty path closes the file. False when it cannot open.
  static bool SetFile(const std::string& path);
  static void SetStderr(bool enabled);
  static bool StderrEnabled();

  // The current call stack as text, one frame per line.
  static std::string CurrentStackTrace(int skipFrames = 0);
};

}  // namespace platform
