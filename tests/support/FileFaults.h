#pragma once
// Hostile things to put where the program expects a file, for tests of both the engine and the
// game. Nothing here mounts anything or leans on permission bits (CI runs as root, which
// ignores them): an unwritable folder is a path below a regular file, a full disk is a file
// size limit (RLIMIT_FSIZE) inside a child process.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

enum class FileFaultKind { Folder, Fifo, Empty, Garbage, Huge, DeviceLink };

inline const char* FileFaultName(FileFaultKind k) {
  switch (k) {
    case FileFaultKind::Folder: return "folder";
    case FileFaultKind::Fifo: return "fifo";
    case FileFaultKind::Empty: return "empty";
    case FileFaultKind::Garbage: return "garbage";
    case FileFaultKind::Huge: return "huge";
    case FileFaultKind::DeviceLink: return "device-link";
  }
  return "?";
}

// Replaces whatever is at `file` (making its parents) with the fault: a folder holding a
// file, a named pipe nobody writes, an empty file, a few bytes of garbage, a sparse file of
// `hugeBytes` (no disk used), or a symbolic link to /dev/zero (endless).
inline void PlantFileFault(const std::filesystem::path& file, FileFaultKind kind, uintmax_t hugeBytes = 1ull << 30) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  std::filesystem::remove_all(file, ec);
  switch (kind) {
    case FileFaultKind::Folder:
      std::filesystem::create_directories(file / "inside");
      break;
    case FileFaultKind::Fifo:
      ::mkfifo(file.c_str(), 0600);
      break;
    case FileFaultKind::Empty:
      std::ofstream(file, std::ios::binary).flush();
      break;
    case FileFaultKind::Garbage:
      std::ofstream(file, std::ios::binary) << "\x7f\x01garbage\xff\xfe not what belongs here";
      break;
    case FileFaultKind::Huge:
      std::ofstream(file, std::ios::binary).flush();
      std::filesystem::resize_file(file, hugeBytes);
      break;
    case FileFaultKind::DeviceLink:
      std::filesystem::create_symlink("/dev/zero", file);
      break;
  }
}

inline std::vector<FileFaultKind> AllFileFaults() {
  return {FileFaultKind::Folder, FileFaultKind::Fifo,  FileFaultKind::Empty,
          FileFaultKind::Garbage, FileFaultKind::Huge, FileFaultKind::DeviceLink};
}

// A folder nobody can create files in, root included: its would-be parent is a regular file.
inline std::filesystem::path UnwritableFolder(const std::filesystem::path& base) {
  std::filesystem::create_directories(base);
  const auto blocker = base / "a-file-not-a-folder";
  std::ofstream(blocker) << "x";
  return blocker / "folder";
}

// Runs `body` in a child process whose files cannot grow past `limitBytes` (writes past it
// fail with EFBIG, as on a full disk; SIGXFSZ is ignored). Returns the child's exit status,
// or 128 + signal when it died; `body` returns the status to exit with.
inline int RunWithFileSizeLimit(rlim_t limitBytes, const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit rl {limitBytes, limitBytes};
    ::setrlimit(RLIMIT_FSIZE, &rl);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace testsupport
