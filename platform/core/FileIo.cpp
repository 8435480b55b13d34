/*
 * Opens, reads and replaces files through POSIX descriptors, reporting failures as a fault plus
 * one line of text instead of throwing. Reading goes through the same checked open as other
 * callers use, then fills a buffer that may grow only to one byte past the bound. Writing builds a
 * temporary file and renames it over the target as the last step that can fail, so the order of
 * write, sync, close and rename must stay as it is. A small guard owns each descriptor until it is
 * handed on.
 */
#include "platform/core/FileIo.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include <fmt/format.h>

namespace platform {

namespace {
std::string Reason(int err) { return std::strerror(err); }

// ENOTDIR counts as missing: a parent in the path is not a folder, so the file cannot exist.
FileFault FaultOfOpen(int err) {
  return err == ENOENT || err == ENOTDIR ? FileFault::Missing : err == EISDIR ? FileFault::NotRegular
                                                                              : FileFault::Unreadable;
}

// Closes the descriptor on scope exit unless released.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  // Gives up ownership without closing: the destructor then sees -1 and leaves the descriptor to
  // the caller.
  int Release() {
    int f = fd;
    fd = -1;
    return f;
  }
};
}  // namespace

const char* FileKindName(mode_t mode) {
  if (S_ISREG(mode)) return "a file";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a file";
}

FileOpen OpenRegularFile(const std::filesystem::path& file, int flags, mode_t mode, bool allowStreams) {
  FileOpen out;
  // O_NONBLOCK makes opening a named pipe return at once (reading) or fail with ENXIO
  // (writing, nobody reading) instead of waiting for the other end.
  Fd fd{::open(file.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode)};
  if (fd.fd < 0) {
    // Saved at once, since the formatting below may change errno.
    const int err = errno;
    out.fault = err == ENXIO ? FileFault::NotRegular : FaultOfOpen(err);
    if (err == ENXIO) out.error = fmt::format("{}: refused, it is a named pipe or device, not a file", file.string());
    else if (err == EISDIR) out.error = fmt::format("{}: refused, it is a folder, not a file", file.string());
    else out.error = fmt::format("{}: cannot open ({})", file.string(), Reason(err));
    // The same open error means something else to a writer: EACCES with O_WRONLY ends as
    // Unwritable, with O_RDONLY as Unreadable. Missing stays Missing.
    if (out.fault == FileFault::Unreadable && (flags & O_ACCMODE) != O_RDONLY) out.fault = FileFault::Unwritable;
    return out;
  }
  struct stat st {};
  // Asks about the open descriptor, not the path, so the answer holds for the very file that was
  // opened even if the path is replaced meanwhile.
  if (::fstat(fd.fd, &st) != 0) {
    out.fault = FileFault::Unreadable;
    out.error = fmt::format("{}: cannot open ({})", file.string(), Reason(errno));
    return out;
  }
  const bool fine = S_ISREG(st.st_mode) || (allowStreams && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)));
  if (!fine) {
    out.fault = FileFault::NotRegular;
    out.error = fmt::format("{}: refused, it is {}, not a file", file.string(), FileKindName(st.st_mode));
    return out;
  }
  // O_NONBLOCK was only for the open; without clearing it, later reads or writes on a stream could
  // fail with EAGAIN.
  const int fl = ::fcntl(fd.fd, F_GETFL);
  if (fl >= 0) ::fcntl(fd.fd, F_SETFL, fl & ~O_NONBLOCK);
  out.fd = fd.Release();
  return out;
}

FileRead ReadRegularFile(const std::filesystem::path& file, uint64_t maxBytes) {
  FileRead out;
  FileOpen opened = OpenRegularFile(file, O_RDONLY);
  if (!opened) {
    out.fault = opened.fault;
    out.error = std::move(opened.error);
    return out;
  }
  Fd fd{opened.fd};
  struct stat st {};
  if (::fstat(fd.fd, &st) == 0 && static_cast<uint64_t>(st.st_size) > maxBytes) {
    out.fault = FileFault::TooLarge;
    out.error = fmt::format("{}: refused, it is {} bytes, more than the {} allowed", file.string(),
                            static_cast<uint64_t>(st.st_size), maxBytes);
    return out;
  }
  // The size can change under us (a file still being written): read at most one byte past the
  // bound, which tells "too large" from "exactly the bound".
  std::string data;
  // The spare byte lets the last read meet the end of the file without growing the buffer: 40
  // bytes under a bound of 100 get a buffer of 41.
  data.resize(static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(st.st_size), maxBytes)) + 1);
  size_t got = 0;
  for (;;) {
    if (got == data.size()) {
      if (got > maxBytes) break;
      // Reached when the file grew after the size was taken. With a bound of 100, a full buffer of
      // 41 grows to min(101, 82 + 4096) = 101, and filling that proves the file too large.
      data.resize(static_cast<size_t>(std::min<uint64_t>(maxBytes + 1, data.size() * 2 + 4096)));
    }
    ssize_t n = ::read(fd.fd, data.data() + got, data.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out.fault = FileFault::Unreadable;
      out.error = fmt::format("{}: cannot read ({})", file.string(), Reason(errno));
      return out;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  if (got > maxBytes) {
    out.fault = FileFault::TooLarge;
    out.error = fmt::format("{}: refused, it is more than the {} bytes allowed", file.string(), maxBytes);
    return out;
  }
  data.resize(got);
  out.data = std::move(data);
  return out;
}

bool WriteAll(int fd, std::string_view data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes sets no errno, so one is supplied for the caller's message; retrying
      // instead could loop without end.
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

FileWrite WriteFileAtomic(const std::filesystem::path& file, std::string_view data, mode_t mode) {
  FileWrite out;
  auto fail = [&](FileFault fault, std::string error) {
    out.fault = fault;
    out.error = std::move(error);
    return out;
  };
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return fail(FileFault::NotRegular, fmt::format("{}: cannot write, it is a folder, not a file", file.string()));
  const auto folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  // The same folder keeps both names on one filesystem, which rename needs. mkstemp overwrites the
  // X's in place, so temp then holds the real name.
  std::string temp = (folder / (file.filename().string() + ".tmp-XXXXXX")).string();
  Fd fd{::mkstemp(temp.data())};
  if (fd.fd < 0) return fail(FileFault::Unwritable, fmt::format("{}: cannot write ({})", file.string(), Reason(errno)));
  ::fcntl(fd.fd, F_SETFD, FD_CLOEXEC);
  auto failTemp = [&](const char* what) {
    // unlink may overwrite errno, so the cause is kept first.
    const int err = errno;
    ::unlink(temp.c_str());
    return fail(FileFault::Unwritable, fmt::format("{}: cannot write, {} failed ({})", file.string(), what, Reason(err)));
  };
  if (!WriteAll(fd.fd, data)) return failTemp("writing");
  // mkstemp creates the file for its owner only, and fchmod, unlike a mode given to open, is not
  // cut down by the umask.
  if (::fchmod(fd.fd, mode) != 0) return failTemp("setting its mode");
  // Without the sync a crash after the rename can leave an empty file under the old name.
  if (::fsync(fd.fd) != 0) return failTemp("syncing");
  // Released first so that the guard does not close the number a second time. close is checked
  // because some filesystems report a failed write only here.
  if (::close(fd.Release()) != 0) return failTemp("closing");
  if (::rename(temp.c_str(), file.c_str()) != 0) return failTemp("renaming");
  Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd >= 0) ::fsync(dir.fd);  // the rename itself survives a crash; a failure here loses nothing
  return out;
}

}  // namespace platform
