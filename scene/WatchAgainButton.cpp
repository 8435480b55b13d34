#include "scene/WatchAgainButton.h"

#include "platform/app/Engine.h"
#include "platform/app/ReplaySession.h"
#include "platform/core/Log.h"
#include "platform/ui/UiButton.h"

POISE_COMPONENT(WatchAgainButton);

namespace {
// The engine that runs the scene (until components are handed theirs).
platform::ReplaySession* Replays() {
  platform::Engine* engine = platform::Engine::Current();
  return engine ? &engine->Replays() : nullptr;
}
}  // namespace

void WatchAgainButton::Awake() {
  auto* button = GetObject().GetComponent<platform::UiButton>();
  if (!button) {
    platform::Log::Errorf("[WatchAgainButton.Awake] {} has no button to press", GetObject().Name());
    return;
  }
  button->OnClick().Add([this] { Watch(); });
}

void WatchAgainButton::Refresh() {
  auto* button = GetObject().GetComponent<platform::UiButton>();
  platform::ReplaySession* replays = Replays();
  const bool kept = replays && replays->CanWatchLast();
  if (button && button->Interactable() != kept) button->SetInteractable(kept);
}

void WatchAgainButton::Watch() {
  if (platform::ReplaySession* replays = Replays()) replays->WatchLast();
}
