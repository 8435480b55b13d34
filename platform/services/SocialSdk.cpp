/*
 * Finishes initialisation through the queue, not inside Init, so IsInitialized stays false until a
 * drain runs the completion; activations before that are refused with a warning and not counted.
 */
#include "platform/services/SocialSdk.h"

#include "platform/core/Log.h"
#include "platform/services/MainThreadQueue.h"

namespace platform::services {

LocalSocialSdk::LocalSocialSdk(MainThreadQueue& queue) : _queue(queue), _state(std::make_shared<State>()) {}

void LocalSocialSdk::Init(std::function<void()> onInitComplete) {
  Log::Info("[SocialSdk] initialising");
  std::weak_ptr<State> weak = _state;
  _queue.Post([weak, done = std::move(onInitComplete)] {
    auto state = weak.lock();
    if (!state) return;
    if (!state->initialized) Log::Info("[SocialSdk] initialised");
    // Set before the callback, which may therefore call ActivateApp itself. A repeated Init logs
    // completion once but still runs its own callback.
    state->initialized = true;
    if (done) done();
  });
}

void LocalSocialSdk::ActivateApp() {
  if (!_state->initialized) {
    Log::Warning("[SocialSdk.ActivateApp] the SDK is not initialised yet; activation skipped");
    return;
  }
  ++_state->activations;
  Log::Infof("[SocialSdk] app activated (activation {})", _state->activations);
}

}  // namespace platform::services
