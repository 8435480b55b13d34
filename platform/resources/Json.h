#pragma once
// JSON reading for content files: errors name the file with line and column, and nesting
// deeper than kMaxJsonDepth is refused before the parser sees it.
#include <filesystem>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/resources/LoadContext.h"

namespace platform {

constexpr int kMaxJsonDepth = 256;

// Deepest nesting of arrays and objects in the text, strings skipped.
int JsonNestingDepth(std::string_view text);
std::optional<nlohmann::json> ParseJson(std::string_view text, LoadContext& ctx);
// False (no error line) when the file does not exist and quietMissing is set.
std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& file, LoadContext& ctx,
                                           bool quietMissing = false);

}  // namespace platform
