#include "scene/StateMachine_Lobby.h"

#include "platform/core/Log.h"
#include "scene/IngameSceneMain.h"
#include "scene/UserDataManager.h"

namespace IngameScene {

void StateMachine_Lobby::Init(IngameSceneMain* owner) {
  _owner = owner;
  ::IngameSceneUI* sceneUI = owner ? owner->IngameSceneUI() : nullptr;
  _ui = sceneUI ? sceneUI->LobbyUI() : nullptr;
  if (!_ui) {
    platform::Log::Error("[StateMachine_Lobby.Init] the scene UI has no lobby screen");
    return;
  }
  _ui->GetObject().SetActive(true);
  // The button outlives this machine only if the driver goes first; the owner's handle
  // says whether the machine is still there.
  platform::Ref<IngameSceneMain> alive = owner;
  _ui->Init([this, alive] {
    if (alive) OnTabToStart();
  });
  _ui->InitPuzzleMode([this, alive] {
    if (alive) OnPuzzleMode();
  });
  _ui->GetObject().SetActive(false);
}

void StateMachine_Lobby::Began() {
  if (_ui) _ui->GetObject().SetActive(true);
  if (_owner && _owner->IngameSceneUI()) _owner->IngameSceneUI()->EnableLoading(false);
}

void StateMachine_Lobby::Finish() {
  if (_ui) _ui->GetObject().SetActive(false);
}

void StateMachine_Lobby::OnTabToStart() {
  UserDataManager& progress = UserDataManager::Instance();
  progress.SelectStage(progress.StageToContinue());
  Enter(EIngameSceneState::IngameWithStage);
}

void StateMachine_Lobby::OnPuzzleMode() {
  UserDataManager& progress = UserDataManager::Instance();
  progress.SelectPuzzle(progress.PuzzleToContinue());
  Enter(EIngameSceneState::Ingame);
}

void StateMachine_Lobby::Enter(EIngameSceneState state) {
  if (!_owner) return;
  ::IngameSceneUI* sceneUI = _owner->IngameSceneUI();
  if (sceneUI) sceneUI->EnableLoading(true);
  // The cover stays up until the next state takes it down.
  _owner->ChangeState(state);
}

}  // namespace IngameScene
