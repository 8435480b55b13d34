#pragma once
// Stage play, the scene state IngameWithStage: loads the stage that progress points at
// ("Stage/Stage_{0:000}" of the stage settings' ids), prepares it, plays its appearance
// show under the loading cover's going, keeps the gauge on the stage's score every frame,
// and on finish plays the stage's finish show, shows the result for kResultSeconds and
// offers Next (after success, progress advanced) or Retry (after defeat). Exit returns to
// the lobby from any phase the player can reach it in. The finish's outcome goes into
// progress as soon as it is known, and Exit during a success show keeps the success.
//
// It shares the in-game screen with puzzle play: it binds the screen's buttons to its own
// handlers in Began as well as in Init, so whichever machine is current owns them. Its
// routines run on the screen's component, so hiding the screen stops them.
//
// A stage that cannot be loaded leaves the cover up, as the loading never ends; the
// in-game screen is then drawn above the cover so that its Exit button still leads back.
#include <memory>

#include "platform/routine/Routine.h"
#include "platform/scene/Ref.h"
#include "scene/IStateMachine.h"
#include "scene/IngameSceneUI_Ingame.h"
#include "scene/PlayEvents.h"
#include "scene/UserDataManager.h"
#include "stage/BalancingStage.h"

namespace platform {
class Engine;
}
class IngameSceneMain;

namespace IngameScene {

class StateMachine_IngameWithStage final : public IStateMachine {
 public:
  // The wait between preparing the stage and taking the cover down.
  static constexpr float kCoverSeconds = 0.125f;
  static constexpr float kResultSeconds = 2;

  EIngameSceneState State() const override { return EIngameSceneState::IngameWithStage; }
  void Init(IngameSceneMain* owner) override;
  void Release() override {}
  void Began() override;
  void Update() override;
  void Finish() override;

  // The stage being played, or null (loading, failed, or not in this state).
  BalancingStage* CurrentStage() const { return _stage.Get(); }
  // The id last picked from progress, whether or not its template loaded; -1 before any.
  int CurrentStageId() const { return _stageId; }
  // True once the last load found no stage to play (until the next load starts).
  bool LoadFailed() const { return _loadFailed; }

  void OnClickExit();
  void OnClickTryFinish();
  void OnClickRetry();
  void OnClickNext();

 private:
  platform::Routine Co_Began();
  platform::Routine Co_TryFinish();
  void BindButtons();
  void StartOnScreen(platform::Routine routine);
  void ClearStage();
  void ShowCover(bool shown);
  // The stage id at the progress index, or -1 with an error line.
  int PickStageId() const;
  // The loading never ends: the screen goes above the cover so that Exit can be pressed.
  void OnLoadFailed();
  void HideAllHuds();
  // What the play events name the stage by.
  PlayEvents::Attempt Attempt() const;
  platform::services::IAnalytics* Analytics() const;
  // Records the finished attempt once (a success also moves progress on).
  RecordedResult RecordOutcome(bool success);

  // The progress of the game this machine's scene runs in.
  UserDataManager& Progress() const;

  platform::Ref<IngameSceneMain> _owner;
  // The engine of the owner's scene, which outlives every machine of it.
  platform::Engine* _engine = nullptr;
  platform::Ref<IngameSceneUI_Ingame> _ui;
  platform::Ref<BalancingStage> _stage;
  HandleLayout::Room _handleRoom;  // filled every frame, kept for its capacity
  int _stageId = -1;
  bool _loadFailed = false;
  bool _finishing = false;
  // The finish's outcome went into progress (from the show's end, or from Exit during it).
  bool _recorded = false;
  float _finishScore = 0;
  RecordedResult _lastResult;
};

}  // namespace IngameScene
