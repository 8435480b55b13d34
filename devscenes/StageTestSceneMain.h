#pragma once
// Driver of the stage test scene (Scenes/StageTest): one stage, chosen by id, tried
// without the lobby, progress or result screens. It loads the stage, prepares it, plays
// its appearance show and then opens its one button, which ends the stage at once
// (TryCheckAnswer: walls and handles go and every object breaks apart). `poise --scene
// Scenes/StageTest --stage ID` sets the id before the scene starts.
#include <memory>

#include "platform/resources/Fields.h"
#include "platform/resources/Template.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/UiButton.h"
#include "stage/BalancingStage.h"

class StageTestSceneMain : public platform::Component {
 public:
  static void Describe(platform::Fields<StageTestSceneMain>& f) {
    using T = StageTestSceneMain;
    f.Private("_testStageId", &T::_testStageId)
        .Field("BTN_TryCheck", &T::BTN_TryCheck)
        .Private("_hudTemplate", &T::_hudTemplate)
        .Private("_hudRoot", &T::_hudRoot);
  }

  int TestStageId() const { return _testStageId; }
  // Takes effect when the component starts (set it before the scene's first frame).
  void SetTestStageId(int id) { _testStageId = id; }
  BalancingStage* Stage() const { return _stage.Get(); }

  void Start() override;

  platform::Ref<platform::UiButton> BTN_TryCheck;

 private:
  int _testStageId = 0;
  std::shared_ptr<platform::Template> _hudTemplate;
  platform::Ref<platform::SceneObject> _hudRoot;
  platform::Ref<BalancingStage> _stage;
};
