#pragma once
// The social-network SDK as the game sees it: initialise once (completion on the main
// thread, at the next frame), then "activate the app" whenever the game comes to the front.
// This build keeps it local: activations are counted and logged, nothing leaves the machine.
#include <functional>
#include <memory>

namespace platform::services {

class MainThreadQueue;

class ISocialSdk {
 public:
  virtual ~ISocialSdk() = default;
  virtual bool IsInitialized() const = 0;
  // `onInitComplete` (may be empty) runs on the main thread once the SDK is ready.
  virtual void Init(std::function<void()> onInitComplete) = 0;
  virtual void ActivateApp() = 0;
};

class LocalSocialSdk final : public ISocialSdk {
 public:
  // Completions go to `queue`, which outlives the SDK.
  explicit LocalSocialSdk(MainThreadQueue& queue);
  bool IsInitialized() const override { return _state->initialized; }
  void Init(std::function<void()> onInitComplete) override;
  void ActivateApp() override;
  int ActivationCount() const { return _state->activations; }

 private:
  struct State {
    bool initialized = false;
    int activations = 0;
  };
  MainThreadQueue& _queue;
  // Shared with completions still queued, so they never reach a dropped SDK.
  std::shared_ptr<State> _state;
};

}  // namespace platform::services
