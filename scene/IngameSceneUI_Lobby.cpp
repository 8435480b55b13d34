/*
 * Hands each lobby button's click over to a callback supplied from outside. The three Init methods
 * share one helper, which replaces the button's previous binding, so calling one again supersedes
 * the earlier callback. Awake logs a reference left unwired but carries on, and the helper passes
 * over a null button.
 */
#include "scene/IngameSceneUI_Lobby.h"

#include "platform/core/Log.h"

POISE_COMPONENT(IngameSceneUI_Lobby);

void IngameSceneUI_Lobby::Awake() {
  if (!BTN_TabToStart) platform::Log::Error("[IngameSceneUI_Lobby.Awake] BTN_TabToStart is not wired in the scene");
  if (!BTN_PuzzleMode) platform::Log::Error("[IngameSceneUI_Lobby.Awake] BTN_PuzzleMode is not wired in the scene");
  if (!BTN_StageMap) platform::Log::Error("[IngameSceneUI_Lobby.Awake] BTN_StageMap is not wired in the scene");
}

namespace {
void Bind(platform::UiButton* button, std::function<void()> cb) {
  if (button) button->OnClick().Replace(std::move(cb));
}
}  // namespace

void IngameSceneUI_Lobby::Init(std::function<void()> onTabToStart) { Bind(BTN_TabToStart.Get(), std::move(onTabToStart)); }

void IngameSceneUI_Lobby::InitPuzzleMode(std::function<void()> onPuzzleMode) {
  Bind(BTN_PuzzleMode.Get(), std::move(onPuzzleMode));
}

void IngameSceneUI_Lobby::InitStageMap(std::function<void()> onStageMap) { Bind(BTN_StageMap.Get(), std::move(onStageMap)); }
