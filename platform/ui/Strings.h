#pragma once
// Player-visible texts by key, one table per language in the content ("Strings/ko",
// "Strings/en": {"$type": "StringTable", "name": "한국어", "texts": {"key": "text", ...}}).
// A UiText with a TextKey shows its key's text in the running engine's language; code
// that composes a text asks Strings::Get. A key the language's table lacks falls back to
// the default language's text, and a key no table has shows as the key itself; each such
// miss is warned once.
//
// The game names its languages and the default one at start-up (SetLanguages); the runner
// picks the run's language (SetLanguage) from a flag, a variable, the settings or the
// locale (LanguageFromLocale).
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Scene;

class StringTable {
 public:
  const std::string& Name() const { return _name; }  // the language's own name for itself
  const std::map<std::string, std::string, std::less<>>& Texts() const { return _texts; }
  const std::string* Find(std::string_view key) const;

 private:
  friend struct StringTableLoader;
  std::string _name;
  std::map<std::string, std::string, std::less<>> _texts;
};

class Strings {
 public:
  // The languages of the content, by id ("ko", "en"), the first the default.
  static void SetLanguages(std::vector<std::string> ids);
  static const std::vector<std::string>& Languages();
  static const std::string& DefaultLanguage();
  static bool Has(std::string_view id);
  // The table's resource path of a language ("Strings/en").
  static std::string PathOf(std::string_view id);

  // The language of the run: process-wide like the content root it reads from. Unknown
  // ids are refused (false).
  static std::string Current();
  static bool SetLanguage(std::string_view id);
  // The text of `key` in the current language, falling back as the header says.
  static std::string Get(std::string_view key);
  static std::string Get(std::string_view key, std::string_view language);
  // The language's own name ("English", "한국어"), or its id.
  static std::string NameOf(std::string_view id);
  // Gives every UiText of `scene` with a key its text in the current language.
  static void Apply(Scene& scene);

  // The language a locale asks for: LC_ALL, else LC_MESSAGES, else LANG, each "ll_CC.enc"
  // (the first that is set and not empty). A language the content has is taken; "C",
  // "POSIX" or nothing at all gives the default; any other language gives `otherwise`.
  static std::string LanguageFromLocale(std::string_view otherwise);
  static std::string LanguageOfLocaleName(std::string_view locale, std::string_view otherwise);
};

}  // namespace platform
