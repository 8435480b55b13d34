/*
 * Lets the autoplay read authored content as raw JSON: ReadContentJson finds and parses a file,
 * and the other two pick a component and a text field out of it.
 */
#include "autoplay/ContentFiles.h"

#include <filesystem>

#include "platform/core/FileIo.h"
#include "platform/resources/Json.h"
#include "platform/resources/Resources.h"

namespace autoplay {

bool ReadContentJson(const std::string& path, nlohmann::json& out, std::string* error) {
  std::filesystem::path file = platform::Resources::FileFor(path, ".json");
  // As the game reads content: a regular file of a bounded size, never a pipe that blocks.
  platform::FileRead read = file.empty() ? platform::FileRead{{}, platform::FileFault::Missing, path + ": not found"}
                                         : platform::ReadRegularFile(file, platform::kMaxJsonFileBytes);
  if (!read) {
    if (error) *error = "cannot read " + path + " (" + read.error + ")";
    return false;
  }
  // The false turns exceptions off, so bad JSON comes back as a discarded value; out is
  // overwritten even then.
  out = nlohmann::json::parse(read.data, nullptr, false);
  if (out.is_discarded()) {
    if (error) *error = file.string() + ": malformed JSON";
    return false;
  }
  return true;
}

const nlohmann::json* ComponentOf(const nlohmann::json& object, const char* type) {
  auto c = object.find("components");
  if (c == object.end() || !c->is_array()) return nullptr;
  // The first match wins. The pointer leads into object, so it holds only while that document
  // lives unchanged.
  for (const nlohmann::json& comp : *c)
    if (comp.is_object() && comp.value("type", "") == type) return &comp;
  return nullptr;
}

std::string IdField(const nlohmann::json& component, const char* key) {
  auto it = component.find(key);
  // Nothing is converted: an id authored as the number 12 reads as empty, like a missing one.
  return it != component.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace autoplay
