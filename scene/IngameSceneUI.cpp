/*
 * Controls which parts of the in-game UI show, with the loading cover above them. Awake reports
 * missing references once; the other methods then skip them silently, so a badly wired scene still
 * runs with those parts absent.
 */
#include "scene/IngameSceneUI.h"

#include "platform/core/Log.h"

POISE_COMPONENT(IngameSceneUI);

void IngameSceneUI::Awake() {
  if (!_loadingUI) platform::Log::Error("[IngameSceneUI.Awake] _loadingUI is not wired in the scene");
  if (!_Lobby) platform::Log::Error("[IngameSceneUI.Awake] _Lobby is not wired in the scene");
  if (!_Ingame) platform::Log::Error("[IngameSceneUI.Awake] _Ingame is not wired in the scene");
  if (!_Map) platform::Log::Error("[IngameSceneUI.Awake] _Map is not wired in the scene");
}

bool IngameSceneUI::EnableLoading() const { return _loadingUI && _loadingUI->ActiveSelf(); }

void IngameSceneUI::EnableLoading(bool enable) {
  if (_loadingUI) _loadingUI->SetActive(enable);
}

void IngameSceneUI::KeepLoadingOnTop() {
  if (_loadingUI) _loadingUI->Node().SetAsLastSibling();
}

void IngameSceneUI::Init() {
  if (_loadingUI) {
    _loadingUI->Node().SetAsLastSibling();
    _loadingUI->SetActive(true);
  }
  if (_Lobby) _Lobby->GetObject().SetActive(false);
  if (_Ingame) _Ingame->GetObject().SetActive(false);
  // The map is hidden along with the two screens, so all three start inactive behind the cover.
  if (_Map) _Map->GetObject().SetActive(false);
}
