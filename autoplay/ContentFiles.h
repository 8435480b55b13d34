#pragma once
// The built-in player reads authored content the way a person reads the answer: from the
// content files by resource path, never from the game's objects.
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace autoplay {

// False, with the reason in `error`, when the file is missing or not JSON.
bool ReadContentJson(const std::string& path, nlohmann::json& out, std::string* error);
// The entries of type T (whole numbers or strings) of the list `field` of a settings file;
// empty, with the reason in `error`, when the file or the list is missing. Entries of
// another type are passed over.
template <class T>
std::vector<T> ContentList(const std::string& settingsPath, const char* field, std::string* error) {
  static_assert(std::is_same_v<T, int> || std::is_same_v<T, std::string>);
  nlohmann::json settings;
  std::vector<T> out;
  if (!ReadContentJson(settingsPath, settings, error)) return out;
  auto list = settings.find(field);
  if (list == settings.end() || !list->is_array()) {
    if (error) *error = settingsPath + " has no " + field + " list";
    return out;
  }
  for (const nlohmann::json& entry : *list)
    if (std::is_same_v<T, int> ? entry.is_number_integer() : entry.is_string()) out.push_back(entry.get<T>());
  return out;
}
// The first component of `type` in an object's description, or null.
const nlohmann::json* ComponentOf(const nlohmann::json& object, const char* type);
// A string field (an id reference) of a component, or "".
std::string IdField(const nlohmann::json& component, const char* key);

}  // namespace autoplay
