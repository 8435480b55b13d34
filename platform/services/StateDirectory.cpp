/*
 * Resolves the game's state folder from a stored name and the environment, and creates folders on
 * demand. StateDirectory works the path out afresh on each call, so the folder name has to be set
 * before a service asks for it. EnsureFolderOf builds on EnsureDirectory, which falls back on
 * StateDirectory for the reason when it is handed an empty path.
 */
#include "platform/services/StateDirectory.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/core/Log.h"

namespace platform::services {

namespace {
std::string& Folder() {
  static std::string folder;
  return folder;
}
}  // namespace

void SetStateFolderName(std::string folder) { Folder() = std::move(folder); }
const std::string& StateFolderName() { return Folder(); }

std::filesystem::path StateDirectory(std::string* why) {
  const std::string& folder = Folder();
  // The name must be a single path component, so the result stays directly under the state
  // directory: "a/b" and ".." are both refused.
  if (folder.empty() || folder == "." || folder == ".." || folder.find('/') != std::string::npos) {
    if (why) *why = "no state directory (the game named no folder of its own)";
    return {};
  }
  // Relative values are ignored, as the XDG base directory rules ask.
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && xdg[0] == '/') return std::filesystem::path(xdg) / folder;
  if (const char* home = std::getenv("HOME"); home && home[0] == '/')
    return std::filesystem::path(home) / ".local" / "state" / folder;
  if (why) *why = "no state directory (neither XDG_STATE_HOME nor HOME is an absolute path)";
  return {};
}

bool EnsureDirectory(const std::filesystem::path& dir, std::string* why, bool* created) {
  if (created) *created = false;
  if (dir.empty()) {
    // Called only to fill in the reason; the returned path is dropped.
    StateDirectory(why);
    return false;
  }
  std::filesystem::path partial;
  bool made = false;
  for (const auto& part : dir) {
    if (part.empty()) continue;  // the empty last part of "a/b/"
    partial /= part;
    // Overwritten for each component, so after the loop it tells about the last one, `dir` itself.
    // For "/a/b" with "/a" present, mkdir reports EEXIST twice and then makes "b".
    made = ::mkdir(partial.c_str(), 0700) == 0;
    if (made || errno == EEXIST) continue;
    if (why) *why = partial.string() + ": " + std::strerror(errno);
    return false;
  }
  if (created) *created = made;
  // EEXIST is also what mkdir gives for a plain file of that name, so the final path still has to
  // be checked.
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    if (why) *why = dir.string() + ": not a directory";
    return false;
  }
  return true;
}

bool EnsureFolderOf(const std::filesystem::path& file, std::string* why) {
  const std::filesystem::path dir = file.empty() ? file : file.parent_path();
  bool created = false;
  if (!EnsureDirectory(dir, why, &created)) return false;
  if (created && dir == StateDirectory())
    Log::Infof("[Services] made the state folder {}: the crash report and the analytics events are kept there",
               dir.string());
  return true;
}

}  // namespace platform::services
