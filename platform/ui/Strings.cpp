/*
 * Looks up the game's texts by key in one JSON table per language, loaded through Resources. A
 * lookup goes from the requested language to the default one, the first in the list, and ends at
 * the key itself. SetLanguage only stores the choice: lookups made afterwards follow it, while
 * labels already filled keep their text until Apply rewrites them. The language list, the current
 * id and the set of warnings given are shared by the whole process.
 */
#include "platform/ui/Strings.h"

#include <cstdlib>
#include <set>

#include "platform/core/Log.h"
#include "platform/resources/Json.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UiText.h"

namespace platform {

namespace {
// Never empty: it starts with one id and SetLanguages ignores an empty list, which DefaultLanguage
// relies on when it takes the front.
std::vector<std::string>& LanguageList() {
  static std::vector<std::string> ids{"en"};
  return ids;
}

// Misses already told, by language and key.
std::set<std::string, std::less<>>& Told() {
  static std::set<std::string, std::less<>> told;
  return told;
}

void TellOnce(const std::string& what) {
  if (Told().insert(what).second) Log::Warning(what);
}
}  // namespace

struct StringTableLoader {
  static std::shared_ptr<StringTable> Load(const std::string& path, LoadContext& ctx, bool quiet) {
    auto json = ReadJsonFile(Resources::FileFor(path, ".json"), ctx, quiet);
    if (!json) return nullptr;
    if (!json->is_object()) {
      ctx.Error("", "a string table is an object");
      return nullptr;
    }
    auto table = std::make_shared<StringTable>();
    if (auto it = json->find("name"); it != json->end()) {
      if (it->is_string()) table->_name = it->get<std::string>();
      else ctx.Error("name", "the language's name is a text");
    }
    auto texts = json->find("texts");
    if (texts == json->end() || !texts->is_object()) {
      ctx.Error("texts", "a string table holds its texts as an object of key: text");
      return nullptr;
    }
    // A bad entry is skipped, not returned on, so one load reports every bad text; the error count
    // below then refuses the whole table.
    for (const auto& [key, value] : texts->items()) {
      if (!value.is_string()) {
        ctx.Error("texts." + key, "a text is a string");
        continue;
      }
      table->_texts.emplace(key, value.get<std::string>());
    }
    return ctx.ErrorCount() == 0 ? table : nullptr;
  }
};

namespace {
[[maybe_unused]] const bool kRegistered = [] {
  Resources::RegisterLoader<StringTable>(StringTableLoader::Load, ".json");
  return true;
}();

std::shared_ptr<StringTable> TableOf(std::string_view id) {
  // An id outside the list never becomes a resource path.
  if (!Strings::Has(id)) return nullptr;
  return Resources::TryLoad<StringTable>(Strings::PathOf(id));
}
}  // namespace

const std::string* StringTable::Find(std::string_view key) const {
  auto it = _texts.find(key);
  return it == _texts.end() ? nullptr : &it->second;
}

void Strings::SetLanguages(std::vector<std::string> ids) {
  if (!ids.empty()) LanguageList() = std::move(ids);
}
const std::vector<std::string>& Strings::Languages() { return LanguageList(); }
const std::string& Strings::DefaultLanguage() { return LanguageList().front(); }
bool Strings::Has(std::string_view id) {
  for (const auto& l : LanguageList())
    if (l == id) return true;
  return false;
}
std::string Strings::PathOf(std::string_view id) { return "Strings/" + std::string(id); }

std::string& CurrentId() {
  static std::string id;
  return id;
}

// The stored id is empty until a language is chosen, and may have left the list since if
// SetLanguages replaced it; both cases give the default.
std::string Strings::Current() { return Has(CurrentId()) ? CurrentId() : DefaultLanguage(); }

bool Strings::SetLanguage(std::string_view id) {
  if (!Has(id)) return false;
  CurrentId() = std::string(id);
  return true;
}

std::string Strings::Get(std::string_view key) { return Get(key, Current()); }

std::string Strings::Get(std::string_view key, std::string_view language) {
  if (auto table = TableOf(language))
    if (const std::string* text = table->Find(key)) return *text;
  const std::string& fallback = DefaultLanguage();
  // Skipped when the default language itself was asked for, as its table has just been searched. A
  // key missing from both tables leaves two warnings, this one and the one below.
  if (language != fallback) {
    TellOnce("[Strings] " + PathOf(language) + " has no text \"" + std::string(key) + "\"; the " + fallback +
             " one is shown");
    if (auto table = TableOf(fallback))
      if (const std::string* text = table->Find(key)) return *text;
  }
  TellOnce("[Strings] no table has the text \"" + std::string(key) + "\"");
  return std::string(key);
}

std::string Strings::NameOf(std::string_view id) {
  auto table = TableOf(id);
  return table && !table->Name().empty() ? table->Name() : std::string(id);
}

void Strings::Apply(Scene& scene) {
  // Hidden labels too: a screen shown later must not show the language it had.
  for (const auto& o : scene.Objects())
    for (const auto& c : o->Components())
      if (auto* t = dynamic_cast<UiText*>(c.get()); t && !t->TextKey.empty()) t->Text = Get(t->TextKey);
}

std::string Strings::LanguageOfLocaleName(std::string_view locale, std::string_view otherwise) {
  if (locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0) return DefaultLanguage();
  // "ko_KR.UTF-8" is cut at the underscore to "ko"; a name with none of these marks is taken
  // whole.
  const size_t end = locale.find_first_of("_.@");
  const std::string id(locale.substr(0, end));
  if (Has(id)) return id;
  return std::string(otherwise);
}

std::string Strings::LanguageFromLocale(std::string_view otherwise) {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    // The first variable that is set and not empty decides alone: with LC_ALL naming an unlisted
    // language, the result is `otherwise`, even if LANG names a listed one.
    if (v && *v) return LanguageOfLocaleName(v, otherwise);
  }
  return DefaultLanguage();
}

}  // namespace platform
