#include "platform/services/CrashReport.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/services/FatalSignals.h"
#include "platform/core/AppInfo.h"
#include "platform/services/StateDirectory.h"

namespace platform::services {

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
  if (!EnsureDirectory(_file.empty() ? _file : _file.parent_path(), &why)) {
    ReportFailure(why);
    return false;
  }
  _fd = ::open(_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (_fd < 0) {
    ReportFailure(_file.string() + ": " + std::strerror(errno));
    return false;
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
  const char* p = record.data();
  size_t left = record.size();
  while (left > 0) {
    ssize_t w = ::write(_fd, p, left);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      ReportFailure(_file.string() + ": " + std::strerror(w < 0 ? errno : EIO));
      return;
    }
    p += w;
    left -= static_cast<size_t>(w);
  }
}

void FileCrashReport::CatchFatalSignals() {
  if (_file.empty()) _file = DefaultFile();
  std::string why;
  if (!EnsureDirectory(_file.empty() ? _file : _file.parent_path(), &why) ||
      !InstallFatalSignalHandlers(_file, &why))
    ReportFailure(why);
}

}  // namespace platform::services
