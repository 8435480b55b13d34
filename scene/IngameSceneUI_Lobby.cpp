#include "scene/IngameSceneUI_Lobby.h"

#include "platform/core/Log.h"

POISE_COMPONENT(IngameSceneUI_Lobby);

void IngameSceneUI_Lobby::Awake() {
  if (!BTN_TabToStart) platform::Log::Error("[IngameSceneUI_Lobby.Awake] BTN_TabToStart is not wired in the scene");
}

void IngameSceneUI_Lobby::Init(std::function<void()> onTabToStart) {
  platform::UiButton* button = BTN_TabToStart.Get();
  if (!button) return;
  button->OnClick().RemoveAll();
  button->OnClick().Add([cb = std::move(onTabToStart)] {
    if (cb) cb();
  });
}
