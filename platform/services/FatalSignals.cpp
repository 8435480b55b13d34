#include "platform/services/FatalSignals.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/core/AppInfo.h"
#include "platform/core/FileIo.h"

namespace platform::services {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL};
constexpr int kMaxFrames = 128;

std::atomic<int> g_fd{-1};
bool g_installed = false;
struct sigaction g_previous[NSIG];
// Big enough for backtrace_symbols_fd, which walks the dynamic symbol tables.
alignas(16) char g_altStack[1 << 16];
void* g_frames[kMaxFrames];
// "<name>: fatal signal ", copied when the handlers go in: the handler may not allocate.
char g_header[96] = "app: fatal signal ";
// The run's header, for a crash that comes before anything else of this run was written.
char g_runHeader[256] = "";
std::atomic<bool> g_runHeaderPending{false};

const char* SignalName(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGABRT: return "SIGABRT";
    case SIGFPE: return "SIGFPE";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    default: return "signal";
  }
}

// Only async-signal-safe calls from here on.
void WriteAll(int fd, const char* text, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, text, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    text += w;
    n -= static_cast<size_t>(w);
  }
}
void WriteText(int fd, const char* text) { WriteAll(fd, text, std::strlen(text)); }

void OnFatalSignal(int sig, siginfo_t* info, void*) {
  int savedErrno = errno;
  int fd = g_fd.load();
  if (fd >= 0) {
    if (g_runHeaderPending.exchange(false)) WriteText(fd, g_runHeader);
    WriteText(fd, g_header);
    WriteText(fd, SignalName(sig));
    WriteText(fd, "\n");
    int n = ::backtrace(g_frames, kMaxFrames);
    ::backtrace_symbols_fd(g_frames, n, fd);
    WriteText(fd, "\n");
  }
  // Die as we would have: hand the signal to whoever had it before.
  ::sigaction(sig, &g_previous[sig], nullptr);
  errno = savedErrno;
  if (info && info->si_code <= 0) {
    // Sent by kill, raise or abort: it does not come back by itself, so send it again.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
  }
  // A fault returns to the faulting instruction, which faults again under the old action.
}

void EnsureAltStack() {
  stack_t current{};
  if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) &&
      current.ss_size >= sizeof(g_altStack))
    return;  // someone (a sanitizer, say) already gave this thread one
  stack_t ours{};
  ours.ss_sp = g_altStack;
  ours.ss_size = sizeof(g_altStack);
  ours.ss_flags = 0;
  ::sigaltstack(&ours, nullptr);
}

}  // namespace

namespace {
// Puts the handlers in (once) writing to `fd`, which they own from now on.
void InstallWriting(int fd, const std::string& runHeader) {
  const std::string header = AppInfo::Name().substr(0, sizeof(g_header) - 20) + ": fatal signal ";
  std::memcpy(g_header, header.c_str(), header.size() + 1);
  g_runHeaderPending = false;
  const size_t n = std::min(runHeader.size(), sizeof(g_runHeader) - 1);
  std::memcpy(g_runHeader, runHeader.data(), n);
  g_runHeader[n] = '\0';
  g_runHeaderPending = n > 0;
  int old = g_fd.exchange(fd);
  if (old >= 0) ::close(old);
  if (g_installed) return;

  // backtrace loads its unwinder on first use, which must not happen inside a handler.
  void* warmUp[2];
  ::backtrace(warmUp, 2);
  EnsureAltStack();
  struct sigaction action {};
  action.sa_sigaction = OnFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int sig : kSignals) ::sigaction(sig, &action, &g_previous[sig]);
  g_installed = true;
}
}  // namespace

bool InstallFatalSignalHandlers(const std::filesystem::path& file, std::string* why, const std::string& runHeader) {
  // Only a regular file: a named pipe here would hang the start.
  FileOpen opened = OpenRegularFile(file, O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (!opened) {
    if (why) *why = opened.error;
    // Traces still go somewhere: to stderr, unless an earlier file is being written.
    if (!g_installed || g_fd.load() < 0) InstallFatalSignalHandlersOnStderr();
    return false;
  }
  InstallWriting(opened.fd, runHeader);
  return true;
}

void InstallFatalSignalHandlersOnStderr() {
  const int fd = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd >= 0) InstallWriting(fd, "");
}

void UninstallFatalSignalHandlers() {
  if (g_installed) {
    for (int sig : kSignals) ::sigaction(sig, &g_previous[sig], nullptr);
    g_installed = false;
  }
  int old = g_fd.exchange(-1);
  if (old >= 0) ::close(old);
}

bool FatalSignalHandlersInstalled() { return g_installed; }

void FatalSignalsRunHeaderWritten() { g_runHeaderPending = false; }

}  // namespace platform::services
