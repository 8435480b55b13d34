#pragma once
// Folders of the user's session that the application writes to.
#include <filesystem>

namespace platform {

// The pictures folder: XDG_PICTURES_DIR from $XDG_CONFIG_HOME/user-dirs.dirs (default
// ~/.config/user-dirs.dirs), else ~/Pictures; the current folder when there is no home.
std::filesystem::path PicturesDir();
// Where the app keeps what it can make again but would rather not (linked GPU programs):
// $XDG_CACHE_HOME/<app's name> when that is an absolute path, else ~/.cache/<app's name>;
// empty without a home.
std::filesystem::path CacheDir();
// A file name in `dir` that does not exist yet: <stem>-YYYYMMDD-HHMMSS[-N].png, the stem
// being the app's name (AppInfo) unless one is given.
std::filesystem::path FreshScreenshotPath(const std::filesystem::path& dir, const char* stem = nullptr);

}  // namespace platform
