#pragma once
// The lobby screen: a title and one start button.
#include <functional>

#include "platform/resources/Fields.h"
#include "platform/scene/Component.h"
#include "platform/ui/UiButton.h"

class IngameSceneUI_Lobby : public platform::Component {
 public:
  static void Describe(platform::Fields<IngameSceneUI_Lobby>& f) {
    f.Field("BTN_TabToStart", &IngameSceneUI_Lobby::BTN_TabToStart);
  }

  // Binds the start button to `onTabToStart` alone (an empty callback binds nothing).
  void Init(std::function<void()> onTabToStart);

  void Awake() override;

  platform::Ref<platform::UiButton> BTN_TabToStart;
};
