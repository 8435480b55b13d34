#include "scene/StateMachine_IngameWithStage.h"

#include <optional>
#include <vector>

#include "platform/app/Engine.h"
#include "input/BObjHUD.h"
#include "platform/core/Log.h"
#include "scene/IngameSceneMain.h"
#include "scene/IngameScreenBinding.h"
#include "platform/app/Engine.h"
#include "scene/AttemptReplay.h"
#include "scene/PlayEvents.h"
#include "scene/ResultPlacement.h"
#include "scene/RoutineWaiter.h"
#include "scene/UserDataManager.h"
#include "stage/StageSettings.h"
#include "util/ObjectUtil.h"
#include "sound/GameSounds.h"

namespace IngameScene {

using Quarvendo::Util::ObjectUtil;

UserDataManager& StateMachine_IngameWithStage::Progress() const { return UserDataManager::Of(*_engine); }

void StateMachine_IngameWithStage::Init(IngameSceneMain* owner) {
  _owner = owner;
  _engine = owner ? &owner->GetEngine() : nullptr;
  ::IngameSceneUI* sceneUI = owner ? owner->IngameSceneUI() : nullptr;
  _ui = sceneUI ? sceneUI->IngameUI() : nullptr;
  if (!_ui) {
    platform::Log::Error("[StateMachine_IngameWithStage.Init] the scene UI has no in-game screen");
    return;
  }
  _ui->GetObject().SetActive(true);
  BindButtons();
  _ui->GetObject().SetActive(false);
}

// Dereferences _ui unchecked, so callers must first return when it is null, as Init and Began do.
void StateMachine_IngameWithStage::BindButtons() {
  using M = StateMachine_IngameWithStage;
  BindIngameScreen(*_ui, _owner, this, &M::OnClickExit, &M::OnClickTryFinish, &M::OnClickRetry, &M::OnClickNext);
}

void StateMachine_IngameWithStage::StartOnScreen(platform::Routine routine) {
  if (_ui) _ui->StartRoutine(std::move(routine));
}

void StateMachine_IngameWithStage::ShowCover(bool shown) {
  if (::IngameSceneUI* sceneUI = _owner ? _owner->IngameSceneUI() : nullptr) sceneUI->EnableLoading(shown);
}

void StateMachine_IngameWithStage::Began() {
  if (!_ui) return;
  _ui->GetObject().SetActive(true);
  BindButtons();
  StartOnScreen(Co_Began());
}

int StateMachine_IngameWithStage::PickStageId() const {
  auto settings = StageSettings::Get();
  if (!settings) return -1;  // the settings said why
  const std::vector<int>& ids = settings->StageIds();
  int index = Progress().CurrentStageIndex();
  if (index < 0 || index >= static_cast<int>(ids.size())) {
    platform::Log::Errorf("[StateMachine_IngameWithStage.Co_Began] progress index {} is outside the {} stage id(s) of {}",
                          index, ids.size(), StageSettings::kPath);
    return -1;
  }
  return ids[static_cast<size_t>(index)];
}

platform::Routine StateMachine_IngameWithStage::Co_Began() {
  co_await platform::NextFrame{};
  _loadFailed = false;
  _finishing = false;
  // A failed load before may have left the screen above the cover.
  if (::IngameSceneUI* sceneUI = _owner ? _owner->IngameSceneUI() : nullptr) sceneUI->KeepLoadingOnTop();
  _ui->VisibleAnswer(false);
  _ui->VisibleGauge(false);
  _ui->VisibleBottomUI(false);
  _ui->HideResultUI();
  _ui->HideResultScore();
  ClearStage();

  _stageId = PickStageId();
  if (_stageId < 0) {
    OnLoadFailed();
    co_return;
  }
  _stage = ObjectUtil::LoadAndInstantiate<BalancingStage>(StageSettings::StagePath(_stageId), nullptr);
  if (!_stage) {
    platform::Log::Errorf("[] 스테이지를 불러오지 못했습니다. stage id: {}", _stageId);
    OnLoadFailed();
    co_return;
  }
  PlayEvents::Start(Analytics(), Attempt());
  AttemptReplay::Started(_ui->GetEngine());
  co_await platform::NextFrame{};

  _stage->InitForIngame(_ui->HUDTemplate(), _ui->HUDRoot());
  co_await platform::Seconds{kCoverSeconds};

  ShowCover(false);
  // Shared with the show's callback, which may outlive this routine (Exit stops it).
  auto waiter = std::make_shared<RoutineWaiter>();
  _stage->ShowAppearanceDirecting([waiter] { waiter->Signal(); });
  platform::Routine wait = waiter->Wait();
  co_await wait;

  _ui->SetPuzzleIcon(_stage ? _stage->AnswerIcon() : nullptr);
  _ui->VisibleAnswer(true);
  _ui->VisibleGauge(true);
  _ui->VisibleBottomUI(true);
}

void StateMachine_IngameWithStage::OnLoadFailed() {
  _loadFailed = true;
  HideAllHuds();
  _ui->GetObject().Node().SetAsLastSibling();
}

platform::services::IAnalytics* StateMachine_IngameWithStage::Analytics() const {
  return _owner ? &_owner->GetEngine().Services().Analytics() : nullptr;
}

PlayEvents::Attempt StateMachine_IngameWithStage::Attempt() const {
  return {.puzzle = false, .index = Progress().CurrentStageIndex(), .stageId = _stageId, .puzzlePath = {}};
}

void StateMachine_IngameWithStage::HideAllHuds() {
  // The HUDs belong to the screen, not the stage: one left shown by a stage that went would
  // stand over whatever the screen shows next (puzzle play shares it).
  if (platform::SceneNode* root = _ui ? _ui->HUDRoot() : nullptr) {
    std::vector<BObjHUD*> huds;
    root->Object().GetComponentsInChildren<BObjHUD>(huds, true);
    for (BObjHUD* hud : huds) hud->GetObject().SetActive(false);
  }
}

void StateMachine_IngameWithStage::Update() {
  BalancingStage* stage = _stage.Get();
  if (!stage || !_ui) return;
  _ui->SetGauge(stage->CurrentScore());
  _ui->HandleRoom(_handleRoom);
  stage->LayOutHUDs(_handleRoom);
}

void StateMachine_IngameWithStage::OnClickTryFinish() {
  // Only a stage in play can be finished, and only once.
  if (!_stage || _finishing) return;
  _finishing = true;
  if (_owner) GameSounds::Play(_owner->GetScene(), SoundCue::Finish);
  StartOnScreen(Co_TryFinish());
}

platform::Routine StateMachine_IngameWithStage::Co_TryFinish() {
  _ui->VisibleBottomUI(false);
  struct Outcome {
    RoutineWaiter waiter;
    bool success = false;
  };
  auto outcome = std::make_shared<Outcome>();
  _finishScore = _stage->CurrentScore();
  PlayEvents::Finish(Analytics(), Attempt(), _finishScore);
  _stage->ShowFinish([outcome](bool success) {
    outcome->success = success;
    outcome->waiter.Signal();
  });
  platform::Routine wait = outcome->waiter.Wait();
  co_await wait;

  const bool success = outcome->success;
  // The outcome stands from here, whatever the player presses next.
  const RecordedResult result = RecordOutcome(success);
  _ui->ShowResultUI(success);
  _ui->ShowResultScore(result);
  // Clear of what the show left standing (or lying), and of the stand it is built on.
  if (BalancingStage* stage = _stage.Get()) _ui->PlaceResult(ResultPlacement::ScreenBoundsOf(stage->ArrangementParts()));
  // A tap skips the rest of the pause.
  platform::Routine pause = _ui->WaitResult(kResultSeconds);
  co_await pause;

  _ui->HideResultUI();
  _ui->VisibleNextButton(success);
  _ui->VisibleRetryButton(!success);
}

RecordedResult StateMachine_IngameWithStage::RecordOutcome(bool success) {
  if (_recorded) return _lastResult;
  _recorded = true;
  UserDataManager& progress = Progress();
  const PlayEvents::Attempt attempt = Attempt();  // before a success moves the place on
  _lastResult = progress.RecordStage(_stageId, _finishScore, success);
  PlayEvents::Result(Analytics(), attempt, _lastResult, success);
  AttemptReplay::Ended(_ui->GetEngine(), attempt, _lastResult, success);
  if (success) progress.ClearStage();
  return _lastResult;
}

// Progress does not move on a defeat, so Co_Began picks the same id and loads a fresh copy of the
// stage.
void StateMachine_IngameWithStage::OnClickRetry() {
  ShowCover(true);
  ClearStage();
  if (_ui) _ui->VisibleRetryButton(false);
  StartOnScreen(Co_Began());
}

void StateMachine_IngameWithStage::OnClickNext() {
  ShowCover(true);
  ClearStage();
  if (_ui) _ui->VisibleNextButton(false);
  StartOnScreen(Co_Began());
}

void StateMachine_IngameWithStage::OnClickExit() {
  if (!_owner) return;
  // Once the finish has decided, leaving keeps the outcome: a success show left before its
  // end counts as the success it was showing.
  if (BalancingStage* stage = _stage.Get(); stage && _finishing && !_recorded) {
    if (std::optional<bool> verdict = stage->FinishVerdict(); verdict && *verdict) RecordOutcome(true);
  }
  ShowCover(true);
  _owner->ChangeState(EIngameSceneState::Lobby);
}

// Hiding the screen comes first: it stops the routines, which use _stage unchecked after some of
// their waits. The cover then goes back on top, in case a failed load left the screen above it.
void StateMachine_IngameWithStage::Finish() {
  if (_ui) _ui->GetObject().SetActive(false);
  ClearStage();
  if (::IngameSceneUI* sceneUI = _owner ? _owner->IngameSceneUI() : nullptr) sceneUI->KeepLoadingOnTop();
}

void StateMachine_IngameWithStage::ClearStage() {
  if (BalancingStage* stage = _stage.Get()) stage->GetScene().Destroy(&stage->GetObject());
  _stage.Reset();
  _finishing = false;
  _recorded = false;
  HideAllHuds();
  // The gauge is not updated without a stage: a closed finish button until the next one.
  if (_ui) _ui->SetGauge(0);
}

}  // namespace IngameScene
