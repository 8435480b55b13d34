#pragma once
// A digest of a content folder: every regular file under it, by its path relative to the
// folder (in sorted order), its size and its bytes. A replay names the content it was
// recorded with by it, so that one recorded with other stages is refused, not misplayed.
#include <filesystem>
#include <string>

namespace platform {

// Lower-case hex SHA-256; empty, with the reason in `error`, when a file cannot be read.
std::string ContentDigest(const std::filesystem::path& root, std::string* error = nullptr);

}  // namespace platform
