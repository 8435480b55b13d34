#include "platform/core/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace platform {

namespace {

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  int Release() {
    int f = fd;
    fd = -1;
    return f;
  }
};

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

FileRead ReadRegularFile(const std::filesystem::path& file, uint64_t maxBytes) {
  FileRead out;
  Fd fd{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (fd.fd < 0) {
    const int err = errno;
    out.fault = err == ENOENT || err == ENOTDIR ? FileFault::Missing : FileFault::Unreadable;
    out.error = fmt::format("{}: {}", file.string(), std::strerror(err));
    return out;
  }
  struct stat st {};
  if (::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    out.fault = FileFault::NotRegular;
    out.error = fmt::format("{}: {}, not a file", file.string(), KindOf(st.st_mode));
    return out;
  }
  if (static_cast<uint64_t>(st.st_size) > maxBytes) {
    out.fault = FileFault::TooLarge;
    out.error = fmt::format("{}: {} bytes, more than the {} it may hold", file.string(), st.st_size, maxBytes);
    return out;
  }
  ::fcntl(fd.fd, F_SETFL, 0);
  char buf[16384];
  while (out.data.size() <= maxBytes) {
    ssize_t n = ::read(fd.fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out.fault = FileFault::Unreadable;
      out.error = fmt::format("{}: {}", file.string(), std::strerror(errno));
      out.data.clear();
      return out;
    }
    if (n == 0) break;
    out.data.append(buf, static_cast<size_t>(n));
  }
  if (out.data.size() > maxBytes) {
    out.fault = FileFault::TooLarge;
    out.error = fmt::format("{}: more than the {} bytes it may hold", file.string(), maxBytes);
    out.data.clear();
  }
  return out;
}

FileWrite WriteFileAtomic(const std::filesystem::path& file, std::string_view data, mode_t mode) {
  FileWrite out;
  auto fail = [&](FileFault fault, std::string error) {
    out.fault = fault;
    out.error = std::move(error);
    return out;
  };
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return fail(FileFault::NotRegular, fmt::format("{}: cannot write, it is {}", file.string(), KindOf(st.st_mode)));
  const auto folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  std::string temp = (folder / (file.filename().string() + ".tmp-XXXXXX")).string();
  Fd fd{::mkstemp(temp.data())};
  if (fd.fd < 0)
    return fail(FileFault::Unwritable, fmt::format("{}: cannot write ({})", file.string(), std::strerror(errno)));
  ::fcntl(fd.fd, F_SETFD, FD_CLOEXEC);
  auto failTemp = [&](const char* what) {
    const int err = errno;
    ::unlink(temp.c_str());
    return fail(FileFault::Unwritable,
                fmt::format("{}: cannot write, {} failed ({})", file.string(), what, std::strerror(err)));
  };
  if (!WriteAll(fd.fd, data)) return failTemp("writing");
  if (::fchmod(fd.fd, mode) != 0) return failTemp("setting its mode");
  // Without the sync a crash after the rename can leave an empty file under the old name.
  if (::fsync(fd.fd) != 0) return failTemp("syncing");
  if (::close(fd.Release()) != 0) return failTemp("closing");
  if (::rename(temp.c_str(), file.c_str()) != 0) return failTemp("renaming");
  Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd >= 0) ::fsync(dir.fd);
  return out;
}

}  // namespace platform
