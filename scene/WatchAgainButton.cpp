/*
 * Connects a press on its own object's button to the engine's replay of the last attempt, and
 * keeps that button pressable only while such a replay can be watched.
 */
#include "scene/WatchAgainButton.h"

#include "platform/app/Engine.h"
#include "platform/app/ReplaySession.h"
#include "platform/core/Log.h"
#include "platform/ui/UiButton.h"

POISE_COMPONENT(WatchAgainButton);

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
  const bool kept = GetEngine().Replays().CanWatchLast();
  // Refresh runs every frame, so the button is touched only on a change.
  if (button && button->Interactable() != kept) button->SetInteractable(kept);
}

void WatchAgainButton::Watch() {
  GetEngine().Replays().WatchLast();
}
