#pragma once
// The driver of the in-game scene: owns the table of state machines, runs exactly one of
// them at a time and switches on request. Its start routine takes three frames: the UI
// comes up with its loading cover, then the table is built, then the lobby is entered.
#include <memory>
#include <utility>
#include <vector>

#include "platform/resources/Fields.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Component.h"
#include "scene/EIngameSceneState.h"
#include "scene/IStateMachine.h"
#include "scene/IngameSceneUI.h"

class IngameSceneMain : public platform::Component {
 public:
  static void Describe(platform::Fields<IngameSceneMain>& f) { f.Private("_ui", &IngameSceneMain::_ui); }

  // The scene UI (the type is spelt ::IngameSceneUI inside this class).
  ::IngameSceneUI* IngameSceneUI() const { return _ui.Get(); }
  EIngameSceneState CurrentState() const;
  EIngameSceneState OldState() const { return _oldState; }
  void ChangeState(EIngameSceneState state);

  // Adds a machine to the table, after the ones already there, and calls its Init. A
  // second machine for a state already in the table is refused with an error line.
  bool RegisterStateMachine(std::unique_ptr<IngameScene::IStateMachine> machine);
  // The machine registered for `state`, or nothing.
  IngameScene::IStateMachine* FindStateMachine(EIngameSceneState state) const;

  void Start() override;
  void Update() override;

 private:
  platform::Routine Co_Start();
  void InitStateMachines();

  platform::Ref<::IngameSceneUI> _ui;
  EIngameSceneState _oldState = EIngameSceneState::None;
  IngameScene::IStateMachine* _currentStateMachine = nullptr;
  // In order of registration; the driver owns the machines for the scene's life.
  std::vector<std::pair<EIngameSceneState, std::unique_ptr<IngameScene::IStateMachine>>> _allStateMachines;
};
