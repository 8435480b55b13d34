#pragma once
// Folders of the user's session that the application writes to.
#include <filesystem>

namespace platform {

// The pictures folder: XDG_PICTURES_DIR from $XDG_CONFIG_HOME/user-dirs.dirs (default
// ~/.config/user-dirs.dirs), else ~/Pictures; the current folder when there is no home.
std::filesystem::path PicturesDir();
// Where poise keeps what it can make again but would rather not (linked GPU programs):
// $XDG_CACHE_HOME/poise when that is an absolute path, else ~/.cache/poise; empty
// without a home.
std::filesystem::path CacheDir();
// A file name in `dir` that does not exist yet: <stem>-YYYYMMDD-HHMMSS[-N].png.
std::filesystem::path FreshScreenshotPath(const std::filesystem::path& dir, const char* stem = "poise");

}  // namespace platform
