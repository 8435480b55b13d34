#pragma once
// Files the program keeps (state): opened only when they are regular files, checked without
// blocking, read up to a bound fit for what they hold, and written whole or not at all. A
// named pipe in place of a file would hang an open or a read; a device would never end.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

enum class FileFault {
  None,
  Missing,     // nothing there (or a parent is not a folder)
  NotRegular,  // a folder, named pipe, device or socket
  TooLarge,    // more bytes than the caller's bound
  Unreadable,  // there, but opening or reading it failed (permissions, I/O error)
  Unwritable,  // a write, sync or rename failed (full disk, read-only, not a folder)
};

struct FileRead {
  std::string data;
  FileFault fault = FileFault::None;
  std::string error;  // "FILE: ..." when fault != None
  explicit operator bool() const { return fault == FileFault::None; }
};

// Reads `file` whole when it is a regular file of at most `maxBytes` bytes. Never blocks on
// what it opens (O_NONBLOCK, then fstat decides) and never reads more than maxBytes + 1.
FileRead ReadRegularFile(const std::filesystem::path& file, uint64_t maxBytes);

struct FileWrite {
  FileFault fault = FileFault::None;
  std::string error;
  explicit operator bool() const { return fault == FileFault::None; }
};

// Writes `data` to `file` atomically: a fresh temporary file in the same folder, written,
// synced, given `mode`, then renamed over `file`. A reader sees the old contents or the new,
// never a part; on any failure (a full disk included) the old file stays and the temporary
// is removed. The folder must exist.
FileWrite WriteFileAtomic(const std::filesystem::path& file, std::string_view data, mode_t mode = 0644);

}  // namespace platform
