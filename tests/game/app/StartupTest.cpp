// The game tells the engine its name, its state folder and its fonts at start-up.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "app/Startup.h"
#include "platform/core/AppInfo.h"
#include "platform/services/StateDirectory.h"
#include "platform/ui/Font.h"
#include "support/TempFiles.h"

TEST(StartupTest, TheGameNamesItselfItsFolderAndItsFonts) {
  Quarvendo::Core::Startup::ConfigureEngine();
  EXPECT_EQ(platform::AppInfo::Name(), "poise");
  EXPECT_EQ(platform::services::StateFolderName(), "poise");
  testsupport::ScopedEnv xdg("XDG_STATE_HOME", "/srv/state");
  EXPECT_EQ(platform::services::StateDirectory().string(), "/srv/state/poise");
  testsupport::ScopedEnv font("POISE_FONT", std::nullopt);
  testsupport::ScopedEnv dirs("XDG_DATA_DIRS", "/usr/share");
  testsupport::ScopedEnv home("XDG_DATA_HOME", "/home/u/.local/share");
  auto paths = platform::Font::CandidatePaths();
  EXPECT_EQ(paths.front(), "/home/u/.local/share/fonts/truetype/nanum/NanumGothic.ttf");
  EXPECT_NE(std::find(paths.begin(), paths.end(), "/usr/share/fonts/truetype/nanum/NanumBarunGothic.ttf"), paths.end());
}
