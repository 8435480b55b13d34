#pragma once
// The lobby: the title screen. Its start button asks for stage play, its puzzle-mode
// button for puzzle play; both raise the loading cover first.
#include "platform/scene/Ref.h"
#include "scene/IStateMachine.h"
#include "scene/IngameSceneUI_Lobby.h"

class IngameSceneMain;

namespace IngameScene {

class StateMachine_Lobby final : public IStateMachine {
 public:
  EIngameSceneState State() const override { return EIngameSceneState::Lobby; }
  void Init(IngameSceneMain* owner) override;
  void Release() override {}
  void Began() override;
  void Update() override {}
  void Finish() override;

 private:
  void OnTabToStart();
  void OnPuzzleMode();
  void Enter(EIngameSceneState state);

  platform::Ref<IngameSceneMain> _owner;
  platform::Ref<IngameSceneUI_Lobby> _ui;
};

}  // namespace IngameScene
