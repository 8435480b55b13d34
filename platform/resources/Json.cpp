#include "platform/resources/Json.h"

#include <fstream>
#include <sstream>

#include <fmt/format.h>

namespace platform {

int JsonNestingDepth(std::string_view text) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '[' || c == '{') deepest = std::max(deepest, ++depth);
    else if (c == ']' || c == '}') --depth;
  }
  return deepest;
}

std::optional<nlohmann::json> ParseJson(std::string_view text, LoadContext& ctx) {
  int depth = JsonNestingDepth(text);
  if (depth > kMaxJsonDepth) {
    ctx.Error("", fmt::format("nested {} levels deep; at most {} are allowed", depth, kMaxJsonDepth));
    return std::nullopt;
  }
  try {
    return nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::parse_error& e) {
    std::string what = e.what();
    // Drop the library's "[json.exception.parse_error.101] " prefix; keep "parse error at line L, column C: ...".
    auto close = what.find("] ");
    if (close != std::string::npos) what = what.substr(close + 2);
    ctx.Error("", "malformed JSON: " + what);
    return std::nullopt;
  }
}

std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& file, LoadContext& ctx, bool quietMissing) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    if (!quietMissing) ctx.Error("", "file not found");
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    ctx.Error("", "cannot open the file");
    return std::nullopt;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  return ParseJson(ss.str(), ctx);
}

}  // namespace platform
