#pragma once
// Where the platform services keep their local files: the XDG state directory of poise,
// "$XDG_STATE_HOME/poise" when XDG_STATE_HOME holds an absolute path, else
// "$HOME/.local/state/poise".
#include <filesystem>
#include <string>

namespace platform::services {

// Empty when neither variable gives an absolute path.
std::filesystem::path StateDirectory();

// Creates `dir` and its missing parents (each new one private to the user, mode 0700).
// False, with the reason in `why`, when it cannot.
bool EnsureDirectory(const std::filesystem::path& dir, std::string* why = nullptr);

}  // namespace platform::services
