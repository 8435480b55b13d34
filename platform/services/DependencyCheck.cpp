/*
 * Tests for content, a font and, on request, the graphics libraries, and reports the first that is
 * missing. The asynchronous form runs that test on a worker thread, then posts the verdict and the
 * caller's continuation to the main thread's queue. A mutex guards the list of workers, which is
 * pruned at each new check and emptied by WaitIdle.
 */
#include "platform/services/DependencyCheck.h"

#include <dlfcn.h>
#include <unistd.h>

#include <system_error>

#include "platform/core/Log.h"
#include "platform/resources/Resources.h"
#include "platform/services/MainThreadQueue.h"
#include "platform/ui/Font.h"

namespace platform::services {

const char* DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableContent: return "UnavailableContent";
    case DependencyStatus::UnavailableFont: return "UnavailableFont";
    case DependencyStatus::UnavailableGraphics: return "UnavailableGraphics";
  }
  // Reached only by a value outside the enumerators, such as 7 cast to the type.
  return "UnavailableOther";
}

std::vector<std::filesystem::path> FontCandidates() {
  // The very files the UI font is looked up in, so the check and the drawing agree.
  std::vector<std::filesystem::path> out;
  for (const auto& path : Font::CandidatePaths()) out.emplace_back(path);
  return out;
}

namespace {

bool Readable(const std::filesystem::path& p) {
  std::error_code ec;
  // With the error code, a path that cannot be examined gives false instead of throwing.
  return std::filesystem::is_regular_file(p, ec) && ::access(p.c_str(), R_OK) == 0;
}

bool CanLoad(const char* library) {
  // RTLD_NOW resolves undefined functions at once, so a library that is present but cannot be
  // linked fails here and not at a later call.
  void* handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (!handle) return false;
  ::dlclose(handle);
  return true;
}

}  // namespace

DependencyStatus CheckDependencies(const DependencyRequirements& req, std::string* detail) {
  std::error_code ec;
  if (!std::filesystem::is_directory(req.contentRoot, ec) || !Readable(req.contentRoot / "scenes.json")) {
    if (detail) *detail = "no content (scenes.json) under " + req.contentRoot.string();
    return DependencyStatus::UnavailableContent;
  }
  bool font = false;
  // Stops testing files after the first readable one; an empty list leaves this false and ends as
  // UnavailableFont.
  for (const auto& f : req.fontCandidates) font = font || Readable(f);
  if (!font) {
    if (detail) {
      *detail = "no readable font; tried";
      for (const auto& f : req.fontCandidates) {
        *detail += ' ';
        *detail += f.string();
      }
    }
    return DependencyStatus::UnavailableFont;
  }
  if (req.needGraphics && !(CanLoad("libEGL.so.1") && CanLoad("libGLESv2.so.2"))) {
    if (detail) *detail = "OpenGL ES libraries (libEGL.so.1, libGLESv2.so.2) cannot be loaded";
    return DependencyStatus::UnavailableGraphics;
  }
  // Text left in the caller's string by an earlier failure must not accompany a success.
  if (detail) detail->clear();
  return DependencyStatus::Available;
}

void LocalDependencyCheck::CheckDependenciesAsync(Continuation then) {
  // Read on the main thread: the content root and the environment belong to it.
  DependencyRequirements req;
  req.contentRoot = Resources::Root();
  req.fontCandidates = FontCandidates();
  req.needGraphics = _graphics;
  CheckDependenciesAsync(std::move(req), std::move(then));
}

void LocalDependencyCheck::CheckDependenciesAsync(DependencyRequirements req, Continuation then) {
  Log::Info("[Backend] checking dependencies: content root, font" +
            std::string(req.needGraphics ? ", OpenGL ES" : ""));
  std::lock_guard lock(_mutex);
  // Checks that have finished are joined here, so threads do not pile up.
  std::erase_if(_workers, [](Worker& w) {
    // The flag is set as the worker's last step, so this join waits only for the thread to exit,
    // even though the lock is held.
    if (!w.done->load()) return false;
    w.thread.join();
    return true;
  });
  auto done = std::make_shared<std::atomic<bool>>(false);
  // Captures the queue itself and not this object. The queue must outlive the thread, which the
  // joining destructor ensures as long as the queue is destroyed after this object.
  std::thread thread([req = std::move(req), then = std::move(then), done, &queue = _queue]() mutable {
    std::string detail;
    DependencyStatus status = CheckDependencies(req, &detail);
    // The log belongs to the main thread too, so the verdict is told from there.
    queue.Post([status, detail = std::move(detail), then = std::move(then)] {
      if (status == DependencyStatus::Available) Log::Info("[Backend] dependencies available");
      else Log::Warningf("[Backend] {}: {}", DependencyStatusName(status), detail);
      if (then) then(status);
    });
    // Set after the post, so a worker seen as done has already queued its continuation.
    done->store(true);
  });
  _workers.push_back({std::move(thread), std::move(done)});
}

void LocalDependencyCheck::WaitIdle() {
  std::vector<Worker> workers;
  {
    std::lock_guard lock(_mutex);
    // Taking the list out lets the joins run without the lock, so another check can start
    // meanwhile; one added after the swap is not waited for.
    workers.swap(_workers);
  }
  for (auto& w : workers)
    if (w.thread.joinable()) w.thread.join();
}

}  // namespace platform::services
