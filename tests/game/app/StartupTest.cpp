// The game tells the engine its name, title and icon, its state folder and its fonts at
// start-up.
#include <algorithm>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "app/Startup.h"
#include "platform/core/AppInfo.h"
#include "platform/render/Picture.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Strings.h"
#include "platform/services/StateDirectory.h"
#include "platform/ui/Font.h"
#include "support/TempFiles.h"
#include "tests/game/GameTestSupport.h"

// Both tests call ConfigureEngine first, then read back what it left in the engine: the name, the
// state folder, the font candidates, the title and the icon path. The first pins the environment
// with scoped guards, so the expected paths are the same on every machine. The second finds the
// key of the lobby's title in the scene, switches language through ChooseLanguage and compares the
// window title with the string table's text under that key.
TEST(StartupTest, TheGameNamesItselfItsFolderAndItsFonts) {
  Quarvendo::Core::Startup::ConfigureEngine();
  EXPECT_EQ(platform::AppInfo::Name(), "poise");
  EXPECT_EQ(platform::services::StateFolderName(), "poise");
  testsupport::ScopedEnv xdg("XDG_STATE_HOME", "/srv/state");
  EXPECT_EQ(platform::services::StateDirectory().string(), "/srv/state/poise");
  // Held unset, so a value from the tester's own shell cannot reach the font search.
  testsupport::ScopedEnv font("POISE_FONT", std::nullopt);
  testsupport::ScopedEnv dirs("XDG_DATA_DIRS", "/usr/share");
  testsupport::ScopedEnv home("XDG_DATA_HOME", "/home/u/.local/share");
  auto paths = platform::Font::CandidatePaths();
  // The user's own data folder has to come first; the shared folder's font only has to be
  // somewhere in the list.
  EXPECT_EQ(paths.front(), "/home/u/.local/share/fonts/truetype/nanum/NanumGothic.ttf");
  EXPECT_NE(std::find(paths.begin(), paths.end(), "/usr/share/fonts/truetype/nanum/NanumBarunGothic.ttf"), paths.end());
}

// The window is titled as the lobby is, in the run's language, and carries the icon drawn
// from the lobby's logo.
TEST(StartupTest, TheWindowGetsTheLobbysTitleAndTheIconFromTheContent) {
  Quarvendo::Core::Startup::ConfigureEngine();
  EXPECT_EQ(platform::AppInfo::Title(), "균형 퍼즐") << "before the language is known";
  // The lobby's own title, read from the scene: the two must not drift apart.
  std::function<std::string(const nlohmann::json&)> titleIn = [&](const nlohmann::json& o) -> std::string {
    // A title object without a UiText component falls through to its children. The defaults given
    // to value() let objects lacking a name, components or children pass without checks.
    if (o.value("name", "") == "TXT_Title")
      for (const auto& c : o.value("components", nlohmann::json::array()))
        if (c.value("type", "") == "UiText") return c.value("TextKey", "");
    // Depth first: an empty string means not found, so the search goes on to the next child.
    for (const auto& child : o.value("children", nlohmann::json::array()))
      if (std::string t = titleIn(child); !t.empty()) return t;
    return {};
  };
  const auto scene = nlohmann::json::parse(testsupport::ReadFile(gametest::kContent / "Scenes/Ingame.json"));
  std::string lobbyTitle;
  for (const auto& o : scene["objects"])
    if (lobbyTitle.empty()) lobbyTitle = titleIn(o);
  ASSERT_FALSE(lobbyTitle.empty()) << "the lobby's title names its text by key";
  platform::Resources::SetRoot(gametest::kContent);
  for (const auto& [language, title] : {std::pair{"ko", "균형 퍼즐"}, std::pair{"en", "Poise"}}) {
    std::string error;
    // Passed as the flag, which outranks the variable, the setting and the locale, so the tester's
    // environment has no say.
    EXPECT_EQ(Quarvendo::Core::Startup::ChooseLanguage(language, "", &error), language) << error;
    EXPECT_EQ(platform::AppInfo::Title(), title);
    EXPECT_EQ(platform::AppInfo::Title(), platform::Strings::Get(lobbyTitle));
  }
  // The loop ended on en; ko is put back for whatever runs next in this process.
  platform::Strings::SetLanguage("ko");
  EXPECT_EQ(platform::AppInfo::IconPath(), "UI/Art/AppIcon");
  platform::Resources::SetRoot(gametest::kContent);
  gametest::LogRecorder log;
  auto icon = platform::Resources::Load<platform::Picture>(platform::AppInfo::IconPath());
  ASSERT_NE(icon, nullptr) << ::testing::PrintToString(log.Errors());
  EXPECT_EQ(icon->Width(), 128);
  EXPECT_EQ(icon->Height(), 128);
  // Index 3 is the alpha channel: 0 at the corner is fully clear, 255 in the middle is opaque.
  EXPECT_EQ(icon->PixelAt(0, 0)[3], 0) << "rounded corners, clear outside";
  EXPECT_EQ(icon->PixelAt(64, 64)[3], 255);
}
