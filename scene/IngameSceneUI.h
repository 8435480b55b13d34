#pragma once
// The root of the in-game scene's UI: the loading cover, the two screens and the lobby's
// stage map.
#include "platform/resources/Fields.h"
#include "platform/scene/Component.h"
#include "scene/IngameSceneUI_Ingame.h"
#include "scene/IngameSceneUI_Lobby.h"
#include "scene/IngameSceneUI_Map.h"

class IngameSceneUI : public platform::Component {
 public:
  static void Describe(platform::Fields<IngameSceneUI>& f) {
    f.Private("_loadingUI", &IngameSceneUI::_loadingUI)
        .Private("_Lobby", &IngameSceneUI::_Lobby)
        .Private("_Ingame", &IngameSceneUI::_Ingame)
        .Private("_Map", &IngameSceneUI::_Map);
  }

  // The cover's own active flag (false when it is not wired).
  bool EnableLoading() const;
  void EnableLoading(bool enable);
  IngameSceneUI_Lobby* LobbyUI() const { return _Lobby.Get(); }
  IngameSceneUI_Ingame* IngameUI() const { return _Ingame.Get(); }
  IngameSceneUI_Map* MapUI() const { return _Map.Get(); }

  // Cover drawn above its siblings and shown; both screens hidden.
  void Init();
  // Puts the cover back above its siblings (a screen may have been raised over it).
  void KeepLoadingOnTop();

  void Awake() override;

 private:
  platform::Ref<platform::SceneObject> _loadingUI;
  platform::Ref<IngameSceneUI_Lobby> _Lobby;
  platform::Ref<IngameSceneUI_Ingame> _Ingame;
  platform::Ref<IngameSceneUI_Map> _Map;
};
