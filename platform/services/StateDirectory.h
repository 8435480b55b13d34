#pragma once
// Where the platform services keep their local files: a folder of the game's own under the
// XDG state directory, "$XDG_STATE_HOME/<folder>" when XDG_STATE_HOME holds an absolute
// path, else "$HOME/.local/state/<folder>". The game names the folder at start-up.
#include <filesystem>
#include <string>

namespace platform::services {

void SetStateFolderName(std::string folder);
const std::string& StateFolderName();

// Empty, with the reason in `why`, when no folder name was given or neither variable gives
// an absolute path.
std::filesystem::path StateDirectory(std::string* why = nullptr);

// Creates `dir` and its missing parents (each new one private to the user, mode 0700).
// False, with the reason in `why`, when it cannot; `created` tells whether `dir` itself
// was made by this call.
bool EnsureDirectory(const std::filesystem::path& dir, std::string* why = nullptr, bool* created = nullptr);

// The folder of a service's file, made as EnsureDirectory makes it. The run that makes the
// state folder says so in one information line that names it, so the player learns where
// the game keeps its files.
bool EnsureFolderOf(const std::filesystem::path& file, std::string* why = nullptr);

}  // namespace platform::services
