#pragma once
// The game's own state files (saved progress, settings): one JSON object with a "version",
// read only as a regular file of a bounded size. An unsound one is set aside under another
// name, never written over, so that whatever a player had in it can still be recovered.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Quarvendo::Util {

struct StateFileRead {
  bool found = false;     // a file was there (sound or not)
  std::string problem;    // what makes the whole file unreadable; empty when `doc` holds it
  nlohmann::json doc;     // the object, when it reads and is of `version`
};

// Reads `file` (at most `maxBytes`) as a JSON object whose "version" is `version`.
StateFileRead ReadStateFile(const std::filesystem::path& file, std::size_t maxBytes, long long version);

// The name an unsound file is moved to: beside it, a time stamp, a number when taken.
std::filesystem::path AsideName(const std::filesystem::path& file);

// Moves the unsound `file` aside and warns under `tag` (e.g. "[UserDataManager.Load]") with
// `problem`; when it cannot be moved, the warning ends with `keptInstead` (what the game does
// instead, e.g. "progress starts from what could be kept and is not saved over it").
// Returns whether the file was moved.
bool SetAsideUnsound(const std::filesystem::path& file, const std::string& problem, std::string_view tag,
                     std::string_view keptInstead);

}  // namespace Quarvendo::Util
