#pragma once
// The lobby: the title screen. Its start button asks for stage play (at the first stage not
// cleared), its puzzle-mode button for puzzle play; both raise the loading cover first. Its
// stage-map button opens the map of every stage (a tab over: every puzzle), whose tiles
// play the stage or puzzle they show; Back returns to the title.
#include "platform/scene/Ref.h"
#include "scene/IStateMachine.h"
#include "scene/IngameSceneUI_Lobby.h"
#include "scene/IngameSceneUI_Map.h"

namespace platform {
class Engine;
}
class IngameSceneMain;
class UserDataManager;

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
  void ShowMap(bool puzzles);
  void HideMap();
  void OnPickTile(int index);

  // The progress of the game this machine's scene runs in.
  UserDataManager& Progress() const;

  platform::Ref<IngameSceneMain> _owner;
  // The engine of the owner's scene, which outlives every machine of it.
  platform::Engine* _engine = nullptr;
  platform::Ref<IngameSceneUI_Lobby> _ui;
  platform::Ref<IngameSceneUI_Map> _map;
  bool _mapPuzzles = false;

 public:
  // The map shows (tests): its tab and its screen.
  bool MapShown() const;
  bool MapShowsPuzzles() const { return _mapPuzzles; }
};

}  // namespace IngameScene
