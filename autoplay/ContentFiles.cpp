/*
 * Reads content files as raw JSON and picks components and string fields out of an object's
 * description.
 */
#include "autoplay/ContentFiles.h"

#include <filesystem>
#include <fstream>

#include "platform/resources/Resources.h"

namespace autoplay {

bool ReadContentJson(const std::string& path, nlohmann::json& out, std::string* error) {
  std::filesystem::path file = platform::Resources::FileFor(path, ".json");
  std::ifstream in(file);
  if (file.empty() || !in) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  // The false turns parse exceptions off; bad input gives a discarded value instead, tested below.
  out = nlohmann::json::parse(in, nullptr, false);
  if (out.is_discarded()) {
    if (error) *error = file.string() + ": malformed JSON";
    return false;
  }
  return true;
}

// The result points into `object`, so it is valid only while that JSON lives unchanged.
const nlohmann::json* ComponentOf(const nlohmann::json& object, const char* type) {
  auto c = object.find("components");
  if (c == object.end() || !c->is_array()) return nullptr;
  // is_object() is tested first because value() throws on anything else.
  for (const nlohmann::json& comp : *c)
    if (comp.is_object() && comp.value("type", "") == type) return &comp;
  return nullptr;
}

std::string IdField(const nlohmann::json& component, const char* key) {
  auto it = component.find(key);
  return it != component.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace autoplay
