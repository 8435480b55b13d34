/*
 * Picks folders and file names from the environment, falling back step by step when a setting is
 * missing or unusable. Nothing is created here: callers get a path that may not exist yet.
 * Screenshot names combine a local timestamp with a counter.
 */
#include "platform/app/UserDirs.h"

#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>

#include <fmt/format.h>

#include "platform/core/AppInfo.h"
#include "platform/core/FileIo.h"

namespace platform {

namespace {
// An unset variable and an empty one look the same to the callers.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// The value of XDG_PICTURES_DIR in a user-dirs.dirs file, with $HOME expanded.
std::string ReadPicturesEntry(const std::filesystem::path& file, const std::string& home) {
  // A regular file of a few lines: anything else (a named pipe would block) is no setting.
  FileRead read = ReadRegularFile(file, 64 * 1024);
  if (!read) return {};
  std::istringstream in(read.data);
  std::string line;
  while (std::getline(in, line)) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    const std::string key = "XDG_PICTURES_DIR=";
    // The key must open the line, with no space before "=". The first such line decides, even if
    // its value is then refused.
    if (line.compare(start, key.size(), key) != 0) continue;
    std::string v = line.substr(start + key.size());
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    // With home /home/u, "$HOME/Shots" becomes /home/u/Shots; the 5 is the length of "$HOME".
    if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
    // Only absolute paths are valid here; "$HOME/" alone means "no pictures folder".
    if (v.empty() || v.front() != '/' || v == home || v == home + "/") return {};
    return v;
  }
  return {};
}
}  // namespace

std::filesystem::path PicturesDir() {
  std::string home = Env("HOME");
  std::filesystem::path config = Env("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored, as if it were unset.
  if (config.empty() || !config.is_absolute()) config = home.empty() ? "" : std::filesystem::path(home) / ".config";
  if (!config.empty()) {
    std::string entry = ReadPicturesEntry(config / "user-dirs.dirs", home);
    if (!entry.empty()) return entry;
  }
  if (!home.empty()) return std::filesystem::path(home) / "Pictures";
  return std::filesystem::current_path();
}

std::filesystem::path CacheDir() {
  std::string xdg = Env("XDG_CACHE_HOME"), home = Env("HOME");
  if (!xdg.empty() && xdg.front() == '/') return std::filesystem::path(xdg) / AppInfo::Name();
  if (!home.empty() && home.front() == '/') return std::filesystem::path(home) / ".cache" / AppInfo::Name();
  return {};
}

std::filesystem::path FreshScreenshotPath(const std::filesystem::path& dir, const char* stem) {
  if (!stem) stem = AppInfo::Name().c_str();
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // tm_year counts from 1900 and tm_mon from 0, hence the additions: March is 2 and prints as 03.
  std::string base = fmt::format("{}-{:04}{:02}{:02}-{:02}{:02}{:02}", stem, tm.tm_year + 1900, tm.tm_mon + 1,
                                 tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  std::error_code ec;
  std::filesystem::path p = dir / (base + ".png");
  // Several shots in one second get -2, -3 and so on, up to -999. The name is only checked, not
  // reserved.
  for (int n = 2; std::filesystem::exists(p, ec) && n < 1000; ++n) p = dir / fmt::format("{}-{}.png", base, n);
  return p;
}

}  // namespace platform
