// The engine knows no game: its tests name an app of their own before any test runs, and
// the tests that check names and folders expect these.
#include <gtest/gtest.h>

#include "platform/core/AppInfo.h"
#include "platform/services/StateDirectory.h"
#include "platform/ui/Font.h"
#include "tests/platform/EngineTestEnvironment.h"

namespace {

class EngineTestEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    platform::AppInfo::SetName(engine_test::kAppName);
    platform::services::SetStateFolderName(engine_test::kAppName);
    // The build installs fonts-nanum (scripts/setup.sh); the text tests draw with it.
    platform::Font::SetCandidateFiles(
        {"fonts/truetype/nanum/NanumGothic.ttf", "fonts/truetype/nanum/NanumBarunGothic.ttf"}, "install fonts-nanum");
  }
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment);

}  // namespace
