/*
 * Walks the folder, sorts the files by relative path and hashes names and contents as one byte
 * sequence, so a renamed file changes the digest just as an edited one does.
 */
#include "platform/app/ContentDigest.h"

#include <algorithm>
#include <vector>

#include "platform/app/StateHash.h"
#include "platform/core/FileIo.h"

namespace platform {

namespace {
// Far above any content file (pictures are the largest, a few hundred kB).
constexpr uint64_t kMaxContentFile = 256ull << 20;
}

std::string ContentDigest(const std::filesystem::path& root, std::string* error) {
  std::vector<std::pair<std::string, std::filesystem::path>> files;
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) files.emplace_back(it->path().lexically_relative(root).generic_string(), it->path());
  if (ec) {
    if (error) *error = root.string() + ": " + ec.message();
    return {};
  }
  // Directory iteration has no defined order; without the sort, equal folders could give different
  // digests.
  std::sort(files.begin(), files.end());
  StateBytes bytes;
  for (const auto& [name, path] : files) {
    FileRead read = ReadRegularFile(path, kMaxContentFile);
    // One unreadable file voids the whole digest, so a partial one is never returned.
    if (!read) {
      if (error) *error = read.error;
      return {};
    }
    bytes.Text(name).Text(read.data);
  }
  return Sha256Hex(bytes.Bytes());
}

}  // namespace platform
