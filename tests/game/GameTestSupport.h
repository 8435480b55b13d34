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
#include "support/LogCapture.h"
#include "platform/resources/Resources.h"
#include "tests/support/TempFiles.h"

namespace gametest {

using testsupport::ReadFile;
using testsupport::ScopedEnv;
using testsupport::TempDir;

inline const std::filesystem::path kContent = POISE_SOURCE_DIR "/content";

using poise_test::LoggedLine;
using poise_test::LogRecorder;

// A headless engine over the scenes of a content folder, counting scene loads by index.
class GameEngine {
 public:
  explicit GameEngine(const std::filesystem::path& content = kContent,
                      platform::EngineConfig config = {.headless = true})
      : engine(config) {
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
