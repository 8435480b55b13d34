// String tables: a label's key read in the run's language, the fallbacks for a missing text
// (each told once), a table that is not one refused with its field, and the language a
// locale asks for.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/app/Engine.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Strings.h"
#include "platform/ui/UiText.h"
#include "support/LogCapture.h"
#include "support/TempContent.h"
#include "support/TempFiles.h"

namespace {

using platform::Strings;

// The language list, the current language and the cached tables are static state shared with other
// tests, so the fixture swaps in two small tables and puts the list back afterwards. ko.json has
// one key more than en.json, only.ko, which gives the fallback something to fall back for.
class StringsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = Strings::Languages();
    // The order matters: ko comes first and so is the default, the language a text missing from en
    // is taken from.
    Strings::SetLanguages({"ko", "en"});
    content.Write("Strings/ko.json",
                  R"({"$type": "StringTable", "name": "한국어", "texts": {"start": "시작하기", "only.ko": "한국어만"}})");
    content.Write("Strings/en.json", R"({"$type": "StringTable", "name": "English", "texts": {"start": "Start"}})");
    // Drops tables loaded earlier under the same names; a cached one would be used in place of the
    // files just written.
    platform::Resources::ClearCache();
  }
  void TearDown() override {
    // The list goes back before the language is reset, because the default is the first of the
    // list: the other way round would choose this fixture's ko.
    Strings::SetLanguages(saved);
    Strings::SetLanguage(Strings::DefaultLanguage());
    platform::Resources::ClearCache();
  }
  std::vector<std::string> saved;
  poise_test::TempContent content;
};

TEST_F(StringsTest, AKeyReadsInTheLanguageOfTheRunAndFallsBackTellingOnce) {
  poise_test::LogRecorder log;
  EXPECT_EQ(Strings::Current(), "ko") << "the first language is the default";
  EXPECT_EQ(Strings::Get("start"), "시작하기");
  EXPECT_TRUE(Strings::SetLanguage("en"));
  EXPECT_FALSE(Strings::SetLanguage("fr")) << "not a language of the content";
  EXPECT_EQ(Strings::Current(), "en");
  EXPECT_EQ(Strings::Get("start"), "Start");
  EXPECT_EQ(Strings::NameOf("ko"), "한국어");
  EXPECT_EQ(Strings::NameOf("en"), "English");
  // The run is in English here, so only.ko misses in en and is found in ko, while nowhere misses
  // in both and comes back as itself. Three reads of each must still leave one warning for each.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Strings::Get("only.ko"), "한국어만") << "the default language's text";
    EXPECT_EQ(Strings::Get("nowhere"), "nowhere") << "the key itself";
  }
  // The warning names the table that lacks the text, although a text was found in the other one.
  EXPECT_EQ(log.CountContaining("Strings/en has no text \"only.ko\"", platform::LogType::Warning), 1);
  EXPECT_EQ(log.CountContaining("no table has the text \"nowhere\"", platform::LogType::Warning), 1);
}

TEST_F(StringsTest, LabelsByKeyFollowTheLanguageHiddenOnesToo) {
  platform::Engine engine;
  platform::Scene& scene = engine.ActiveScene();
  auto* shown = scene.CreateObject("shown")->AddComponent<platform::UiText>();
  shown->TextKey = "start";
  auto* hiddenObject = scene.CreateObject("hidden");
  auto* hidden = hiddenObject->AddComponent<platform::UiText>();
  hidden->TextKey = "start";
  // Made inactive before the first Apply, so a walk over active objects alone would leave its text
  // untouched.
  hiddenObject->SetActive(false);
  auto* plain = scene.CreateObject("plain")->AddComponent<platform::UiText>();
  plain->Text = "87%";
  Strings::SetLanguage("en");
  Strings::Apply(scene);
  EXPECT_EQ(shown->Text, "Start");
  EXPECT_EQ(hidden->Text, "Start");
  EXPECT_EQ(plain->Text, "87%") << "a label without a key keeps its text";
  Strings::SetLanguage("ko");
  Strings::Apply(scene);
  EXPECT_EQ(hidden->Text, "시작하기");
}

TEST_F(StringsTest, ATableThatIsNotOneIsRefusedWithItsField) {
  struct Row {
    const char* json;
    const char* error;
  };
  // An error begins with the place at fault: (file) for the document itself, texts.n for one
  // entry. In the third row the good entry a does not save the table, since n is a number.
  const Row rows[] = {
      {R"([1, 2])", "(file): a string table is an object"},
      {R"({"name": "x"})", "texts: a string table holds its texts as an object of key: text"},
      {R"({"texts": {"a": "b", "n": 3}})", "texts.n: a text is a string"},
      {R"({"name": 5, "texts": {}})", "name: the language's name is a text"},
  };
  for (const Row& r : rows) {
    content.Write("Strings/bad.json", r.json);
    // All rows use the same path, so what was cached for one row must go before the next is
    // loaded.
    platform::Resources::ClearCache();
    std::vector<platform::ContentError> errors;
    auto table = platform::Resources::LoadAny(typeid(platform::StringTable), "Strings/bad",
                                              {.sink = &errors, .silent = true});
    EXPECT_EQ(table, nullptr) << r.json;
    ASSERT_EQ(errors.size(), 1u) << r.json;
    EXPECT_NE(errors[0].Line().find(r.error), std::string::npos) << errors[0].Line();
  }
}

TEST_F(StringsTest, ALocaleAsksForItsLanguageOrTheDefaultOrTheOtherwise) {
  struct Row {
    const char* locale;
    const char* language;
  };
  // The second argument answers for a language the content lacks: de_DE and fr_CA give en. C,
  // POSIX and an empty name ask for no language and give the default, ko. Territory, encoding and
  // modifier are ignored, so en_US@euro is en.
  const Row rows[] = {{"ko_KR.UTF-8", "ko"}, {"en_GB.UTF-8", "en"}, {"en", "en"},          {"ko", "ko"},
                      {"de_DE.UTF-8", "en"}, {"C", "ko"},           {"C.UTF-8", "ko"},     {"POSIX", "ko"},
                      {"", "ko"},            {"en_US@euro", "en"},  {"fr_CA.ISO-8859-1", "en"}};
  for (const Row& r : rows) EXPECT_EQ(Strings::LanguageOfLocaleName(r.locale, "en"), r.language) << r.locale;
  // LC_ALL before LC_MESSAGES before LANG, an empty one skipped.
  testsupport::ScopedEnv all("LC_ALL", "");
  testsupport::ScopedEnv messages("LC_MESSAGES", "en_US.UTF-8");
  testsupport::ScopedEnv lang("LANG", "ko_KR.UTF-8");
  // LC_ALL is set but empty, so it is passed over, and en_US in LC_MESSAGES wins over ko_KR in
  // LANG.
  EXPECT_EQ(Strings::LanguageFromLocale("en"), "en");
  {
    // With a value, LC_ALL outranks the en_US still set in LC_MESSAGES.
    testsupport::ScopedEnv all2("LC_ALL", "ko_KR.UTF-8");
    EXPECT_EQ(Strings::LanguageFromLocale("en"), "ko");
  }
  testsupport::ScopedEnv noMessages("LC_MESSAGES", std::nullopt);
  EXPECT_EQ(Strings::LanguageFromLocale("en"), "ko") << "LANG";
}

}  // namespace
