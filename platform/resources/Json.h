#pragma once
// JSON reading for content files: errors name the file with line and column, and nesting
// deeper than kMaxJsonDepth is refused before the parser sees it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/resources/LoadContext.h"

namespace platform {

constexpr int kMaxJsonDepth = 256;
// The largest content JSON file read; the shipped ones are tens of kilobytes, and the parsed
// tree costs some twenty times its text.
constexpr uint64_t kMaxJsonFileBytes = uint64_t{4} << 20;

// What ReadRegularFile said, without the file's name in front (a LoadContext names it).
std::string FileErrorText(const std::filesystem::path& file, const std::string& error);

// Deepest nesting of arrays and objects in the text, strings skipped.
int JsonNestingDepth(std::string_view text);
std::optional<nlohmann::json> ParseJson(std::string_view text, LoadContext& ctx);
// False (no error line) when the file does not exist and quietMissing is set. Only a regular
// file of at most kMaxJsonFileBytes is read: a folder or a named pipe is said for what it is.
std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& file, LoadContext& ctx,
                                           bool quietMissing = false);

}  // namespace platform
