#pragma once
// Puzzle play, the scene state Ingame: loads the current puzzle, drops its pieces from a
// start row, lets the player arrange them with their handle groups while the gauge shows
// the score, and on finish checks the arrangement, shows the result and offers Next
// (after success) or Retry (after defeat). Exit returns to the lobby.
//
// It shares the in-game screen with stage play: it binds the screen's buttons to its own
// handlers in Began as well as in Init, so whichever machine is current owns them.
#include <memory>
#include <vector>

#include "platform/routine/Routine.h"
#include "platform/scene/Ref.h"
#include "puzzle/Puzzle.h"
#include "puzzle/PuzzleAnswer.h"
#include "puzzle/StuffUI.h"
#include "scene/IStateMachine.h"
#include "scene/IngameSceneUI_Ingame.h"
#include "scene/PlayEvents.h"

namespace platform {
class Engine;
}
class IngameSceneMain;
class UserDataManager;

namespace IngameScene {

class StateMachine_Ingame final : public IStateMachine {
 public:
  static constexpr float kStartRowX = -0.3f;
  static constexpr float kStartRowStep = 0.3f;
  static constexpr float kDropSeconds = 2.5f;
  static constexpr float kResultSeconds = 2;

  EIngameSceneState State() const override { return EIngameSceneState::Ingame; }
  void Init(IngameSceneMain* owner) override;
  void Release() override {}
  void Began() override;
  void Update() override;
  void Finish() override;

  Puzzle* CurrentPuzzle() const { return _currentPuzzle.Get(); }
  PuzzleAnswer* CurrentPuzzleAnswer() const { return _currentPuzzleAnswer.get(); }
  const std::vector<platform::Ref<StuffUI>>& StuffUIList() const { return _stuffUIList; }
  StuffUI* LastTouchedStuffUI() const { return _lastTouchedStuffUI.Get(); }

  void OnClickExit();
  void OnClickTryFinish();
  void OnClickNext();
  void OnClickRetry();

 private:
  platform::Routine Co_Began();
  platform::Routine Co_TryFinish();
  void BindButtons();
  void StartOnScreen(platform::Routine routine);
  void ClearPuzzle();
  bool LoadPuzzle();
  void ClearStuffUIList();
  void CreatePuzzleAnswer();
  void InitStuffList();
  void ChangePhysicStateAllStuffs(EStuffPhysicState state);
  void InitHUDs();
  void OnTouchedStuffUI(StuffUI* group);
  // What the play events and progress name the puzzle by.
  PlayEvents::Attempt Attempt() const;
  platform::services::IAnalytics* Analytics() const;

  // The progress of the game this machine's scene runs in.
  UserDataManager& Progress() const;

  platform::Ref<IngameSceneMain> _owner;
  // The engine of the owner's scene, which outlives every machine of it.
  platform::Engine* _engine = nullptr;
  platform::Ref<IngameSceneUI_Ingame> _ui;
  std::vector<platform::Ref<StuffUI>> _stuffUIList;
  bool _hasStuffUIList = false;
  platform::Ref<StuffUI> _lastTouchedStuffUI;
  platform::Ref<Puzzle> _currentPuzzle;
  std::unique_ptr<PuzzleAnswer> _currentPuzzleAnswer;
  // A puzzle that could not be loaded sends the player back to the lobby on the next
  // frame, outside the routine and the button handler that found it.
  bool _backToLobby = false;
};

}  // namespace IngameScene
