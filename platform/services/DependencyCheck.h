#pragma once
// The backend dependency check: makes sure, off the main thread, that what the game needs
// on this machine is there (the content root, the Korean font, OpenGL ES when a window is
// to be opened). It completes with a status whose continuation runs on the main thread
// (through the run's MainThreadQueue). Nothing here touches the network.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform::services {

class MainThreadQueue;

enum class DependencyStatus : int {
  Available = 0,
  UnavailableContent = 1,
  UnavailableFont = 2,
  UnavailableGraphics = 3,
};
// The status's own name, e.g. "UnavailableFont".
const char* DependencyStatusName(DependencyStatus status);

struct DependencyRequirements {
  std::filesystem::path contentRoot;
  std::vector<std::filesystem::path> fontCandidates;  // any one readable file will do
  bool needGraphics = false;
};

// The fonts tried, in order: those the UI font is looked up in (Font::CandidatePaths:
// POISE_FONT, then the Nanum faces under each XDG data directory).
std::vector<std::filesystem::path> FontCandidates();

// Runs the checks now, on the calling thread; `detail` says what is missing.
DependencyStatus CheckDependencies(const DependencyRequirements& req, std::string* detail = nullptr);

class IBackendDependencies {
 public:
  using Continuation = std::function<void(DependencyStatus)>;
  virtual ~IBackendDependencies() = default;
  // Returns at once; `then` runs later on the main thread.
  virtual void CheckDependenciesAsync(Continuation then) = 0;
};

class LocalDependencyCheck final : public IBackendDependencies {
 public:
  // Completions go to `queue`; `graphics`: the run opens a window (OpenGL ES is needed).
  explicit LocalDependencyCheck(MainThreadQueue& queue, bool graphics = false) : _queue(queue), _graphics(graphics) {}
  ~LocalDependencyCheck() override { WaitIdle(); }
  LocalDependencyCheck(const LocalDependencyCheck&) = delete;
  LocalDependencyCheck& operator=(const LocalDependencyCheck&) = delete;

  // Requirements from the content root, the font search and whether a window is opened.
  void CheckDependenciesAsync(Continuation then) override;
  void CheckDependenciesAsync(DependencyRequirements req, Continuation then);
  // Waits for the checks under way; their continuations are queued when this returns.
  void WaitIdle();

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  MainThreadQueue& _queue;
  bool _graphics;
  std::mutex _mutex;
  std::vector<Worker> _workers;
};

}  // namespace platform::services
