#include "platform/app/LaunchClock.h"

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

namespace platform {

namespace {

const auto g_loaded = std::chrono::steady_clock::now();

// Seconds since boot at which this process started: field 22 of /proc/self/stat, after
// the command name in parentheses (which may itself hold spaces and parentheses).
bool StartSinceBoot(double& seconds) {
  std::ifstream in("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto close = stat.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  // Fields 3 to 21 come before the start time.
  for (int i = 3; i <= 21; ++i)
    if (!(fields >> field)) return false;
  unsigned long long ticks = 0;
  if (!(fields >> ticks)) return false;
  long hz = ::sysconf(_SC_CLK_TCK);
  if (hz <= 0) return false;
  seconds = static_cast<double>(ticks) / static_cast<double>(hz);
  return true;
}

}  // namespace

double MillisecondsSinceLaunch() {
  double start = 0;
  timespec now{};
  if (StartSinceBoot(start) && ::clock_gettime(CLOCK_BOOTTIME, &now) == 0) {
    double ms = (static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 - start) * 1000.0;
    if (ms >= 0) return ms;
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_loaded).count();
}

}  // namespace platform
