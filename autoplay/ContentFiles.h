#pragma once
// The built-in player reads authored content the way a person reads the answer: from the
// content files by resource path, never from the game's objects.
#include <string>

#include <nlohmann/json.hpp>

namespace autoplay {

// False, with the reason in `error`, when the file is missing or not JSON.
bool ReadContentJson(const std::string& path, nlohmann::json& out, std::string* error);
// The first component of `type` in an object's description, or null.
const nlohmann::json* ComponentOf(const nlohmann::json& object, const char* type);
// A string field (an id reference) of a component, or "".
std::string IdField(const nlohmann::json& component, const char* key);

}  // namespace autoplay
