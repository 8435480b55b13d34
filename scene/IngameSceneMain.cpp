/*
 * Runs the in-game scene as a set of states, one current at a time. Start launches a routine that
 * prepares the UI, fills the table of machines and enters the lobby; from then on Update forwards
 * each frame to the current machine, and ChangeState swaps it. Until the lobby is entered there is
 * no current machine, so Update does nothing.
 */
#include "scene/IngameSceneMain.h"

#include "platform/app/Engine.h"
#include "platform/core/Log.h"
#include "puzzle/StateMachine_Ingame.h"
#include "scene/StateMachine_IngameWithStage.h"
#include "scene/StateMachine_Lobby.h"

POISE_COMPONENT(IngameSceneMain);

void IngameSceneMain::Start() { StartRoutine(Co_Start()); }

platform::Routine IngameSceneMain::Co_Start() {
  GetEngine().GetTime().SetTargetFrameRate(60);
  if (!_ui) {
    platform::Log::Error("[IngameSceneMain.Start] _ui is not wired in the scene; the in-game scene cannot start");
    co_return;
  }
  _ui->Init();
  co_await platform::NextFrame{};
  InitStateMachines();
  co_await platform::NextFrame{};
  ChangeState(EIngameSceneState::Lobby);
}

void IngameSceneMain::InitStateMachines() {
  _oldState = EIngameSceneState::None;
  // This points into the table, so it is cleared before the table destroys the machines.
  _currentStateMachine = nullptr;
  // Dropped as they are: Release is not the driver's business.
  _allStateMachines.clear();
  // The lobby, then stage play; puzzle play, reached by the lobby's puzzle-mode button,
  // comes last.
  RegisterStateMachine(std::make_unique<IngameScene::StateMachine_Lobby>());
  RegisterStateMachine(std::make_unique<IngameScene::StateMachine_IngameWithStage>());
  RegisterStateMachine(std::make_unique<IngameScene::StateMachine_Ingame>());
}

bool IngameSceneMain::RegisterStateMachine(std::unique_ptr<IngameScene::IStateMachine> machine) {
  if (!machine) return false;
  EIngameSceneState state = machine->State();
  if (FindStateMachine(state)) {
    platform::Log::Errorf("[IngameSceneMain.RegisterStateMachine] {} already has a state machine", ToString(state));
    return false;
  }
  // Taken before the move below empties the unique_ptr. The entry is stored before Init runs, so
  // Init can find its own machine in the table but none registered after it.
  IngameScene::IStateMachine* raw = machine.get();
  _allStateMachines.emplace_back(state, std::move(machine));
  raw->Init(this);
  return true;
}

IngameScene::IStateMachine* IngameSceneMain::FindStateMachine(EIngameSceneState state) const {
  for (const auto& [key, machine] : _allStateMachines)
    if (key == state) return machine.get();
  return nullptr;
}

EIngameSceneState IngameSceneMain::CurrentState() const {
  return _currentStateMachine ? _currentStateMachine->State() : EIngameSceneState::None;
}

void IngameSceneMain::ChangeState(EIngameSceneState state) {
  // Asking for the current state does nothing, so this cannot restart a state.
  if (state == CurrentState()) return;
  IngameScene::IStateMachine* next = FindStateMachine(state);
  // Checked before Finish, so a refused request leaves the running state untouched.
  if (!next) {
    platform::Log::Errorf("[IngameSceneMain.ChangeState] 해당 상태로 변경할 수 없습니다. 상태: {}", ToString(state));
    return;
  }
  if (_currentStateMachine) {
    _oldState = _currentStateMachine->State();
    _currentStateMachine->Finish();
  } else {
    _oldState = EIngameSceneState::None;
  }
  _currentStateMachine = next;
  platform::Log::Infof("[IngameSceneMain.ChangeState] {} -> {}", ToString(_oldState), ToString(state));
  // Began comes last, with the current and old states already set, so a ChangeState made inside it
  // starts from the new state.
  _currentStateMachine->Began();
}

void IngameSceneMain::Update() {
  if (_currentStateMachine) _currentStateMachine->Update();
}
