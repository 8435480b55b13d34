#pragma once
// The lobby screen: a title, the start button (stage play) and, under it, the smaller
// puzzle-mode and stage-map buttons.
#include <functional>

#include "platform/resources/Fields.h"
#include "platform/scene/Component.h"
#include "platform/ui/UiButton.h"

class IngameSceneUI_Lobby : public platform::Component {
 public:
  static void Describe(platform::Fields<IngameSceneUI_Lobby>& f) {
    f.Field("BTN_TabToStart", &IngameSceneUI_Lobby::BTN_TabToStart)
        .Field("BTN_PuzzleMode", &IngameSceneUI_Lobby::BTN_PuzzleMode)
        .Field("BTN_StageMap", &IngameSceneUI_Lobby::BTN_StageMap);
  }

  // Binds the start button to `onTabToStart` alone (an empty callback binds nothing).
  void Init(std::function<void()> onTabToStart);
  // Binds the puzzle-mode button the same way.
  void InitPuzzleMode(std::function<void()> onPuzzleMode);
  // Binds the stage-map button the same way.
  void InitStageMap(std::function<void()> onStageMap);

  void Awake() override;

  platform::Ref<platform::UiButton> BTN_TabToStart;
  platform::Ref<platform::UiButton> BTN_PuzzleMode;
  platform::Ref<platform::UiButton> BTN_StageMap;
};
