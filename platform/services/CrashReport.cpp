#include "platform/services/CrashReport.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <fmt/format.h>

#include "platform/core/AppInfo.h"
#include "platform/core/FileIo.h"
#include "platform/services/FatalSignals.h"
#include "platform/services/StateDirectory.h"

namespace platform::services {

namespace {
// When this process started, near enough: static initialisation comes before main().
const std::time_t kRunStart = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
}  // namespace

std::string FileCrashReport::RunHeader() {
  std::tm tm{};
  gmtime_r(&kRunStart, &tm);
  char when[32];
  std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &tm);
#ifdef POISE_VERSION
  const char* version = POISE_VERSION;
#else
  const char* version = "?";
#endif
  return fmt::format("=== {} {}, run started {}, pid {} ===\n", AppInfo::Name(), version, when,
                     static_cast<long>(::getpid()));
}

FileCrashReport::FileCrashReport(std::filesystem::path file) : _file(std::move(file)) {}

FileCrashReport::~FileCrashReport() {
  if (_fd >= 0) ::close(_fd);
}

std::filesystem::path FileCrashReport::DefaultFile() {
  auto dir = StateDirectory();
  return dir.empty() ? dir : dir / "crash-report.log";
}

bool FileCrashReport::Open() {
  if (_fd >= 0) return true;
  if (_file.empty()) _file = DefaultFile();
  std::string why;
  if (!EnsureFolderOf(_file, &why)) {
    ReportFailure(why);
    return false;
  }
  // Only a regular file: a named pipe here would hang the game at its first error.
  FileOpen opened = OpenRegularFile(_file, O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (!opened) {
    ReportFailure(opened.error);
    return false;
  }
  _fd = opened.fd;
  // This run's section starts here; a crash after it needs no header of its own.
  if (!_headerWritten && WriteAll(RunHeader())) {
    _headerWritten = true;
    if (_signalsHere) FatalSignalsRunHeaderWritten();
  }
  return true;
}

bool FileCrashReport::WriteAll(const std::string& text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t w = ::write(_fd, p, left);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      ReportFailure(_file.string() + ": " + std::strerror(w < 0 ? errno : EIO));
      return false;
    }
    p += w;
    left -= static_cast<size_t>(w);
  }
  return true;
}

// Straight to stderr: going through the log would feed the crash report again.
void FileCrashReport::ReportFailure(const std::string& why) {
  if (_failureReported) return;
  _failureReported = true;
  std::fprintf(stderr, "%s: cannot write the crash report (%s); the game goes on without it\n", AppInfo::Name().c_str(),
               why.c_str());
}

void FileCrashReport::Log(std::string_view line) {
  if (!Open()) return;  // tried again on the next record: the directory may appear
  std::string record(line);
  if (record.empty() || record.back() != '\n') record += '\n';
  WriteAll(record);
}

void FileCrashReport::CatchFatalSignals() {
  if (_file.empty()) _file = DefaultFile();
  std::string why;
  // A crash before any record still starts its section with the run's header.
  if (!EnsureFolderOf(_file, &why)) {
    InstallFatalSignalHandlersOnStderr();  // a crash still leaves its trace somewhere
    ReportFailure(why);
  } else if (!InstallFatalSignalHandlers(_file, &why, _headerWritten ? "" : RunHeader())) {
    ReportFailure(why);
  } else {
    _signalsHere = true;
  }
}

}  // namespace platform::services
