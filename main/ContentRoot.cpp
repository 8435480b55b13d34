/*
 * Tries the content places in order and returns at the first that settles the matter, either with
 * a folder or with an error line and exit status for main to pass on. The installed and
 * build-folder places both start from the executable's real location, so the working directory
 * plays no part in them. Failed file system lookups count as "not there".
 */
#include "main/ContentRoot.h"

#include <cstdlib>
#include <system_error>

namespace poise_main {

namespace fs = std::filesystem;

namespace {

// The folder of the running executable (symbolic links followed), or empty.
fs::path ExecutableDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe.parent_path();
}

bool IsDir(const fs::path& p) {
  // The error_code form returns false for a missing or unreadable path where the other form would
  // throw.
  std::error_code ec;
  return !p.empty() && fs::is_directory(p, ec);
}

bool SameDir(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return !a.empty() && !b.empty() && fs::equivalent(a, b, ec);
}

}  // namespace

std::string InstalledContentDir() {
  fs::path exeDir = ExecutableDir();
  // Normalizing folds the ".." in the text: /usr/bin gives /usr/share/poise/content.
  return exeDir.empty() ? std::string() : (exeDir / POISE_INSTALLED_CONTENT).lexically_normal().string();
}

namespace {
// The source tree serves the executable of the build folder alone.
bool InBuildFolder() { return SameDir(ExecutableDir(), POISE_BUILD_DIR); }
}  // namespace

std::string ContentSearchText() {
  std::string text = "--content DIR, else $POISE_CONTENT, else ";
  const std::string installed = InstalledContentDir();
  text += installed.empty() ? std::string("<exe dir>/") + POISE_INSTALLED_CONTENT : installed;
  if (InBuildFolder()) text += std::string(", else (for this build folder) ") + POISE_CONTENT_DIR;
  return text;
}

ContentRoot FindContentRoot(const std::string& flag) {
  if (!flag.empty()) return {flag, 0, {}};
  // An empty variable counts as unset, but a wrong one ends the search instead of quietly playing
  // other content.
  if (const char* env = std::getenv("POISE_CONTENT"); env && *env) {
    if (IsDir(env)) return {env, 0, {}};
    return {{}, 2, std::string("POISE_CONTENT: there is no folder ") + env};
  }
  const std::string installed = InstalledContentDir();
  if (IsDir(installed)) return {installed, 0, {}};
  if (InBuildFolder() && IsDir(POISE_CONTENT_DIR)) return {POISE_CONTENT_DIR, 0, {}};
  return {{},
          1,
          "no content folder found (there is none at " + (installed.empty() ? std::string("<exe dir>/") +
                                                               POISE_INSTALLED_CONTENT : installed) +
              "); give one with --content DIR or POISE_CONTENT=DIR"};
}

}  // namespace poise_main
