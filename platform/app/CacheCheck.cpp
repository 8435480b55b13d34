/*
 * Probes a folder by creating a file in it and allocating its blocks, then turns the outcome into
 * a plan. PrepareCaches tries the program folder and the driver's folder in turn and joins the
 * reasons of those that fail into one warning. A failed program folder leaves the plan's path
 * empty, while a failed driver folder changes this process's environment, so the call has to come
 * before the driver reads it.
 */
#include "platform/app/CacheCheck.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "platform/core/Log.h"

namespace platform {

namespace {
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

bool Truthy(const std::string& v) { return v == "1" || v == "true" || v == "yes"; }

// Holds off SIGXFSZ while it lives: past a file size limit the write fails instead of
// ending the process.
struct HoldFileSizeSignal {
  // The disposition is process-wide, so the previous one is kept here and put back by the
  // destructor on every return path.
  struct sigaction old {};
  HoldFileSizeSignal() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &old);
  }
  ~HoldFileSizeSignal() { ::sigaction(SIGXFSZ, &old, nullptr); }
};
}  // namespace

bool FolderTakes(const std::filesystem::path& dir, uint64_t bytes, std::string* why) {
  auto fail = [&](const std::string& text) {
    if (why) *why = text;
    return false;
  };
  if (dir.empty()) return fail("no folder (no home)");
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir, ec))
    return fail(fmt::format("{} is not a folder{}", dir.string(), ec ? " (" + ec.message() + ")" : ""));
  std::string temp = (dir / ".room-check-XXXXXX").string();
  HoldFileSizeSignal hold;
  // mkstemp writes the chosen name over the X's in `temp`, and the unlink that follows needs that
  // name. From then on the open descriptor alone keeps the file, so closing it gives the blocks
  // back.
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return fail(fmt::format("{}: cannot create a file ({})", dir.string(), std::strerror(errno)));
  ::unlink(temp.c_str());
  // posix_fallocate returns its error instead of setting errno, and refuses a length of 0, hence
  // the test on `bytes`.
  const int err = bytes > 0 ? ::posix_fallocate(fd, 0, static_cast<off_t>(bytes)) : 0;
  ::close(fd);
  // The size is rounded up to whole MB: 1 byte reads as 1 MB, 8 << 20 bytes as 8 MB.
  if (err != 0)
    return fail(fmt::format("{}: no room for {} MB ({})", dir.string(), (bytes + (1 << 20) - 1) >> 20,
                            std::strerror(err)));
  return true;
}

std::filesystem::path DriverCacheDir() {
  if (std::string d = Env("MESA_SHADER_CACHE_DIR"); !d.empty()) return d;
  if (std::string x = Env("XDG_CACHE_HOME"); !x.empty() && x.front() == '/')
    return std::filesystem::path(x) / "mesa_shader_cache";
  if (std::string h = Env("HOME"); !h.empty() && h.front() == '/')
    return std::filesystem::path(h) / ".cache" / "mesa_shader_cache";
  return {};
}

CachePlan PrepareCaches(const std::filesystem::path& programs, const FolderProbe& probe) {
  CachePlan plan;
  std::string lost;
  if (!programs.empty()) {
    std::string why;
    if (probe(programs, kCacheRoom, &why)) plan.programs = programs;
    else lost = fmt::format("the program cache ({})", why);
  }
  const bool driverOffAlready =
      Truthy(Env("MESA_SHADER_CACHE_DISABLE")) || Truthy(Env("MESA_GLSL_CACHE_DISABLE"));
  if (!driverOffAlready) {
    std::string why;
    const auto driver = DriverCacheDir();
    // Without a known folder nothing is probed and the driver's cache stays as it is.
    if (!driver.empty() && !probe(driver, kCacheRoom, &why)) {
      ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
      ::setenv("MESA_GLSL_CACHE_DISABLE", "true", 1);  // its older name
      plan.driverCacheOff = true;
      lost += fmt::format("{}the driver's shader cache ({})", lost.empty() ? "" : " and ", why);
    }
  }
  if (!lost.empty()) {
    plan.said = fmt::format("[Cache] running without {}: programs are compiled at every start", lost);
    Log::Warning(plan.said);
  }
  return plan;
}

}  // namespace platform
