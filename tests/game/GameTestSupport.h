#pragma once
// What game tests share: a log recorder and a headless engine over a content folder (the
// real one unless a test brings its own), besides the temporary files of tests/support.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/app/Engine.h"
#include "platform/app/SceneCatalog.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"
#include "tests/support/TempFiles.h"

namespace gametest {

using testsupport::ReadFile;
using testsupport::ScopedEnv;
using testsupport::TempDir;

inline const std::filesystem::path kContent = POISE_SOURCE_DIR "/content";

struct LoggedLine {
  std::string condition;
  std::string stackTrace;
  platform::LogType type;
};

// Every line logged while it lives; stderr is muted meanwhile to keep test output short.
class LogRecorder {
 public:
  LogRecorder() {
    _wasStderr = platform::Log::StderrEnabled();
    platform::Log::SetStderr(false);
    _id = platform::Log::AddListener([this](const std::string& c, const std::string& s, platform::LogType t) {
      lines.push_back({c, s, t});
    });
  }
  ~LogRecorder() {
    platform::Log::RemoveListener(_id);
    platform::Log::SetStderr(_wasStderr);
  }
  LogRecorder(const LogRecorder&) = delete;
  LogRecorder& operator=(const LogRecorder&) = delete;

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
  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (const auto& l : lines)
      if (l.type == platform::LogType::Error) out.push_back(l.condition);
    return out;
  }
  void Clear() { lines.clear(); }

  std::vector<LoggedLine> lines;

 private:
  int _id = 0;
  bool _wasStderr = true;
};

// A headless engine over the scenes of a content folder, counting scene loads by index.
class GameEngine {
 public:
  explicit GameEngine(const std::filesystem::path& content = kContent) : engine({.headless = true}) {
    platform::Resources::SetRoot(content);
    if (!catalog.Load()) ADD_FAILURE() << "no scene list in " << content;
    catalog.Install(engine);
    // Count every load the game asks for, on top of the catalog's own loader.
    std::vector<std::string> paths = catalog.Paths();
    engine.SetSceneLoader(
        [this, paths](platform::Scene& scene, int index) {
          loads.push_back(index);
          return platform::SceneCatalog::LoadInto(scene, paths[static_cast<size_t>(index)]);
        },
        static_cast<int>(paths.size()));
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Tick(1.0f / 60.0f);
  }
  platform::Scene& Scene() { return engine.ActiveScene(); }
  int LoadsOf(int index) const {
    int n = 0;
    for (int i : loads) n += i == index;
    return n;
  }

  platform::Engine engine;
  platform::SceneCatalog catalog;
  std::vector<int> loads;
};

}  // namespace gametest
