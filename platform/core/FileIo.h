#pragma once
// Files the program keeps or is handed (caches, state, fonts, content, logs): opened only when
// they are regular files, checked without blocking, read up to a bound fit for what they hold,
// and written whole or not at all. A named pipe in place of a file would hang an open or a
// read; a device (/dev/zero) would never end; a folder throws from a stream. Each refusal is
// one line naming the file and what it is.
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

// What a file is, for messages: "a folder", "a named pipe", "a device", "a socket", "a file".
const char* FileKindName(mode_t mode);

struct FileRead {
  std::string data;
  FileFault fault = FileFault::None;
  std::string error;  // "FILE: ..." when fault != None
  explicit operator bool() const { return fault == FileFault::None; }
};

// Reads `file` whole when it is a regular file of at most `maxBytes` bytes. Never blocks on
// what it opens (O_NONBLOCK, then fstat decides) and never reads more than maxBytes + 1.
FileRead ReadRegularFile(const std::filesystem::path& file, uint64_t maxBytes);

struct FileOpen {
  int fd = -1;
  FileFault fault = FileFault::None;
  std::string error;
  explicit operator bool() const { return fd >= 0; }
};

// Opens `file` with `flags` (O_RDONLY, or O_WRONLY | O_APPEND | O_CREAT, ...; O_CLOEXEC and
// O_NONBLOCK are added) and keeps it only when it is a regular file, or, with `allowStreams`,
// also a character device or a pipe that opened at once (a log sent to /dev/null, a terminal
// or a reader already waiting). The descriptor is returned blocking again. The caller
// closes it.
FileOpen OpenRegularFile(const std::filesystem::path& file, int flags, mode_t mode = 0600,
                         bool allowStreams = false);

struct FileWrite {
  FileFault fault = FileFault::None;
  std::string error;
  explicit operator bool() const { return fault == FileFault::None; }
};

// Writes `data` to `file` atomically: a fresh temporary file in the same folder, written,
// synced, given `mode`, then renamed over `file` (and the folder synced). A reader sees the
// old contents or the new, never a part; on any failure (a full disk included) the old file
// stays and the temporary is removed. The folder must exist. A `file` that is a folder or
// other non-regular entry is refused rather than replaced.
FileWrite WriteFileAtomic(const std::filesystem::path& file, std::string_view data, mode_t mode = 0644);

// Writes all of `data` to `fd`, going on after short writes and EINTR. False on any error
// (errno tells which).
bool WriteAll(int fd, std::string_view data);

}  // namespace platform
