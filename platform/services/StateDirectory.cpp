#include "platform/services/StateDirectory.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform::services {

std::filesystem::path StateDirectory() {
  // Relative values are ignored, as the XDG base directory rules ask.
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && xdg[0] == '/') return std::filesystem::path(xdg) / "poise";
  if (const char* home = std::getenv("HOME"); home && home[0] == '/')
    return std::filesystem::path(home) / ".local" / "state" / "poise";
  return {};
}

bool EnsureDirectory(const std::filesystem::path& dir, std::string* why) {
  if (dir.empty()) {
    if (why) *why = "no state directory (neither XDG_STATE_HOME nor HOME is an absolute path)";
    return false;
  }
  std::filesystem::path partial;
  for (const auto& part : dir) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) == 0 || errno == EEXIST) continue;
    if (why) *why = partial.string() + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    if (why) *why = dir.string() + ": not a directory";
    return false;
  }
  return true;
}

}  // namespace platform::services
