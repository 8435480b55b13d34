// The shipped string tables against each other and the scenes: every language has every
// text of the default one, no more, and every label that names a key finds it; the Korean
// table holds the texts the game shipped with.
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/Startup.h"
#include "platform/ui/Strings.h"
#include "support/LogCapture.h"
#include "support/TempFiles.h"
#include "tests/game/GameTestSupport.h"

namespace {

// Checks the content's JSON files directly, then the choice of language that start-up makes from
// them. Read parses a file and KeysOf reduces one language's table to its set of keys; the first
// test compares those sets and walks the scenes with a recursive lambda. The second runs
// ChooseLanguage over rows of flag, variable, setting and locale, and looks at both the returned
// id and the current language.
nlohmann::json Read(const std::filesystem::path& p) { return nlohmann::json::parse(testsupport::ReadFile(p)); }

std::set<std::string> KeysOf(const std::string& language) {
  std::set<std::string> keys;
  // Kept in a named variable because items() only refers to the object; a temporary would be gone
  // before the loop ran.
  const nlohmann::json doc = Read(gametest::kContent / ("Strings/" + language + ".json"));
  for (const auto& [k, v] : doc["texts"].items()) keys.insert(k);
  return keys;
}

TEST(StringTablesTest, EveryLanguageHasEveryTextAndEveryLabelItsKey) {
  const std::set<std::string> base = KeysOf("ko");
  for (const char* language : Quarvendo::Core::Startup::kLanguages) EXPECT_EQ(KeysOf(language), base) << language;
  // A std::function, since the lambda has to call itself by name.
  std::function<void(const nlohmann::json&, const std::string&)> scan = [&](const nlohmann::json& j, const std::string& file) {
    if (j.is_object()) {
      if (j.value("type", "") == "UiText" && j.contains("TextKey")) {
        // EXPECT rather than ASSERT, so one run reports every missing key with its file.
        EXPECT_TRUE(base.count(j["TextKey"].get<std::string>())) << file << ": no text " << j["TextKey"];
      }
      // Goes on below a matched label too, so labels at any depth are reached; plain values end
      // the recursion.
      for (const auto& [k, v] : j.items()) scan(v, file);
    } else if (j.is_array()) {
      for (const auto& v : j) scan(v, file);
    }
  };
  int scenes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(gametest::kContent / "Scenes")) {
    const nlohmann::json scene = Read(entry.path());
    scan(scene, entry.path().filename().string());
    ++scenes;
  }
  // Without this an empty folder would pass with nothing scanned.
  EXPECT_GE(scenes, 2);
  const nlohmann::json table = Read(gametest::kContent / "Strings/ko.json");
  const nlohmann::json& ko = table["texts"];
  EXPECT_EQ(ko["lobby.start"], "시작하기");
  EXPECT_EQ(ko["lobby.puzzleMode"], "퍼즐 모드");
  EXPECT_EQ(ko["result.retry"], "다시 하기");
}

TEST(StringTablesTest, TheRunsLanguageComesFromTheFlagTheVariableTheSettingOrTheLocale) {
  Quarvendo::Core::Startup::ConfigureEngine();
  platform::Resources::SetRoot(gametest::kContent);
  struct Row {
    const char* name;
    const char* flag;
    const char* variable;  // null: unset
    const char* setting;
    const char* lang;
    const char* chosen;  // empty: refused
  };
  // In the first three rows the sources ranked below the tested one ask for ko, so en can only
  // come from the tested one. An unknown id is refused from the flag or the variable, but passed
  // over from the setting: with xx the locale ko_KR.UTF-8 decides, giving ko.
  const Row rows[] = {
      {"the flag first", "en", "ko", "ko", "ko_KR.UTF-8", "en"},
      {"then the variable", "", "en", "ko", "ko_KR.UTF-8", "en"},
      {"then the setting", "", nullptr, "en", "ko_KR.UTF-8", "en"},
      {"then the locale", "", nullptr, "", "en_US.UTF-8", "en"},
      {"a C locale is the default", "", nullptr, "", "C.UTF-8", "ko"},
      {"a setting the game lacks is passed over", "", nullptr, "xx", "ko_KR.UTF-8", "ko"},
      {"a flag the game lacks is refused", "fr", nullptr, "", "ko_KR.UTF-8", ""},
      {"so is such a variable", "", "fr", "", "ko_KR.UTF-8", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    testsupport::ScopedEnv variable("POISE_LANGUAGE", r.variable ? std::optional<std::string>(r.variable) : std::nullopt);
    // LC_ALL and LC_MESSAGES outrank LANG by convention, so both are cleared to let the row's LANG
    // count.
    testsupport::ScopedEnv all("LC_ALL", std::nullopt);
    testsupport::ScopedEnv messages("LC_MESSAGES", std::nullopt);
    testsupport::ScopedEnv lang("LANG", r.lang);
    std::string error;
    EXPECT_EQ(Quarvendo::Core::Startup::ChooseLanguage(r.flag, r.setting, &error), r.chosen);
    // An empty id marks a refusal, where the error text is checked instead of the current
    // language; both such rows ask for fr.
    if (*r.chosen) {
      EXPECT_EQ(platform::Strings::Current(), r.chosen);
    } else {
      EXPECT_NE(error.find("no language \"fr\" (there are: ko, en)"), std::string::npos) << error;
    }
  }
  platform::Strings::SetLanguage("ko");
}

}  // namespace
