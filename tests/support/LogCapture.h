#pragma once
// Log lines collected while a recorder lives, for asserting texts verbatim. Both mute
// stderr meanwhile to keep test output short.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace poise_test {

struct LoggedLine {
  std::string condition;
  std::string stackTrace;
  platform::LogType type;
};

// Calls `onLine` for every line logged while it lives; lines of the types in `withTrace`
// come with their stack trace.
template <typename Self>
class LogListener {
 public:
  explicit LogListener(platform::LogTypes withTrace = {}) {
    _wasStderr = platform::Log::StderrEnabled();
    platform::Log::SetStderr(false);
    _id = platform::Log::AddListener(
        [this](const std::string& c, const std::string& s, platform::LogType t) {
          static_cast<Self*>(this)->OnLine(c, s, t);
        },
        withTrace);
  }
  ~LogListener() {
    platform::Log::RemoveListener(_id);
    platform::Log::SetStderr(_wasStderr);
  }
  LogListener(const LogListener&) = delete;
  LogListener& operator=(const LogListener&) = delete;

 private:
  int _id = 0;
  bool _wasStderr = true;
};

// Every line with its stack trace and type.
class LogRecorder : public LogListener<LogRecorder> {
 public:
  using LogListener::LogListener;
  void OnLine(const std::string& c, const std::string& s, platform::LogType t) { lines.push_back({c, s, t}); }

  int Count(const std::string& condition) const {
    int n = 0;
    for (const auto& l : lines) n += l.condition == condition;
    return n;
  }
  int CountContaining(const std::string& part, std::optional<platform::LogType> type = std::nullopt) const {
    int n = 0;
    for (const auto& l : lines) n += l.condition.find(part) != std::string::npos && (!type || l.type == *type);
    return n;
  }
  std::vector<std::string> Errors() const { return OfType(platform::LogType::Error); }
  std::vector<std::string> Infos() const { return OfType(platform::LogType::Log); }
  void Clear() { lines.clear(); }

  std::vector<LoggedLine> lines;

 private:
  std::vector<std::string> OfType(platform::LogType type) const {
    std::vector<std::string> out;
    for (const auto& l : lines)
      if (l.type == type) out.push_back(l.condition);
    return out;
  }
};

// Error lines only, as plain texts.
class ErrorLines : public LogListener<ErrorLines> {
 public:
  void OnLine(const std::string& c, const std::string&, platform::LogType t) {
    if (t == platform::LogType::Error) lines.push_back(c);
  }
  bool Contains(const std::string& part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;
};

}  // namespace poise_test
