/*
 * Start replaces the stage already referenced by the scene with the one chosen by id, and keeps
 * the button locked until the new stage's appearance show calls back.
 */
#include "devscenes/StageTestSceneMain.h"

#include "platform/core/Log.h"
#include "stage/StageSettings.h"
#include "util/ObjectUtil.h"

POISE_COMPONENT(StageTestSceneMain);

void StageTestSceneMain::Start() {
  if (platform::UiButton* button = BTN_TryCheck.Get()) {
    button->GetObject().SetActive(true);
    button->OnClick().RemoveAll();
    // The listener reads _stage through this Ref at click time, so it acts on the stage loaded
    // below, not the one destroyed.
    platform::Ref<StageTestSceneMain> self = this;
    button->OnClick().Add([self] {
      if (StageTestSceneMain* main = self.Get())
        if (BalancingStage* stage = main->_stage.Get()) stage->TryCheckAnswer();
    });
    // Stays locked when the load fails, because Start then returns before registering the callback
    // that unlocks it.
    button->SetInteractable(false);
  } else {
    platform::Log::Error("[StageTestSceneMain.Start] BTN_TryCheck is not wired in the scene");
  }
  if (BalancingStage* old = _stage.Get()) GetScene().Destroy(&old->GetObject());
  _stage.Reset();

  _stage = Quarvendo::Util::ObjectUtil::LoadAndInstantiate<BalancingStage>(StageSettings::StagePath(_testStageId),
                                                                           nullptr);
  if (!_stage) {
    platform::Log::Errorf("[StageTestSceneMain.Start] 스테이지를 불러오지 못했습니다. stage id: {}", _testStageId);
    return;
  }
  _stage->InitForIngame(_hudTemplate, _hudRoot ? &_hudRoot->Node() : nullptr);
  platform::Ref<platform::UiButton> button = BTN_TryCheck;
  _stage->ShowAppearanceDirecting([button] {
    if (platform::UiButton* b = button.Get()) b->SetInteractable(true);
  });
}
