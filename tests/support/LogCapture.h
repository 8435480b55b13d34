#pragma once
// Collects log lines while alive, for asserting error texts verbatim.
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace poise_test {

struct LogLine {
  std::string text;
  platform::LogType type;
};

class LogCapture {
 public:
  LogCapture() {
    _id = platform::Log::AddListener([this](const std::string& c, const std::string&, platform::LogType t) {
      lines.push_back({c, t});
    });
  }
  ~LogCapture() { platform::Log::RemoveListener(_id); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (auto& l : lines)
      if (l.type == platform::LogType::Error) out.push_back(l.text);
    return out;
  }
  std::vector<std::string> Infos() const {
    std::vector<std::string> out;
    for (auto& l : lines)
      if (l.type == platform::LogType::Log) out.push_back(l.text);
    return out;
  }
  void Clear() { lines.clear(); }
  std::vector<LogLine> lines;

 private:
  int _id;
};

}  // namespace poise_test
