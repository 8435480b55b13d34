/*
 * Turns presses on the title screen and its map into a selected place in the saved progress,
 * followed by a change to the matching play state. Init wires the callbacks once; Began and Finish
 * then only switch screens on and off. The title and the map take turns: ShowMap hides one as it
 * shows the other, HideMap does the reverse. The selection must come before the state change,
 * since play reads its place back from the progress.
 */
#include "scene/StateMachine_Lobby.h"

#include <algorithm>
#include <vector>

#include "platform/app/Engine.h"
#include "platform/core/Log.h"
#include "scene/IngameSceneMain.h"
#include "scene/PlayTexts.h"
#include "scene/UserDataManager.h"
#include "stage/PuzzleSettings.h"
#include "stage/StageSettings.h"

namespace IngameScene {

// Dereferences the engine unchecked, so Init must have been given an owner first.
UserDataManager& StateMachine_Lobby::Progress() const { return UserDataManager::Of(*_engine); }

void StateMachine_Lobby::Init(IngameSceneMain* owner) {
  _owner = owner;
  _engine = owner ? &owner->GetEngine() : nullptr;
  ::IngameSceneUI* sceneUI = owner ? owner->IngameSceneUI() : nullptr;
  _ui = sceneUI ? sceneUI->LobbyUI() : nullptr;
  // Leaving here also leaves the map handle null, and ShowMap and HideMap check for that.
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
  _ui->InitStageMap([this, alive] {
    if (alive) ShowMap(false);
  });
  _ui->GetObject().SetActive(false);
  _map = sceneUI->MapUI();
  if (IngameSceneUI_Map* map = _map.Get()) {
    map->Init([this, alive] { if (alive) HideMap(); }, [this, alive] { if (alive) ShowMap(false); },
              [this, alive] { if (alive) ShowMap(true); });
    map->GetObject().SetActive(false);
  }
}

bool StateMachine_Lobby::MapShown() const { return _map && _map->GetObject().ActiveSelf(); }

void StateMachine_Lobby::ShowMap(bool puzzles) {
  IngameSceneUI_Map* map = _map.Get();
  if (!map) return;
  // Remembered because a tile reports only its index; OnPickTile needs this to know which list the
  // index belongs to.
  _mapPuzzles = puzzles;
  UserDataManager& progress = Progress();
  std::vector<IngameSceneUI_Map::Entry> entries;
  int firstUncleared = 0;
  if (puzzles) {
    auto settings = PuzzleSettings::Get();
    const int count = settings ? static_cast<int>(settings->PuzzleList().size()) : 0;
    firstUncleared = progress.FirstUnclearedPuzzle();
    for (int i = 0; i < count; ++i) {
      const PlayRecord* r = progress.PuzzleRecord(settings->PuzzlePath(i));
      // The flag marks places beyond the first uncleared one. With puzzles 0 and 1 cleared out of
      // five, firstUncleared is 2, so 3 and 4 are flagged and 2 is not.
      entries.push_back({r ? r->bestStars : 0, i > firstUncleared});
    }
  } else {
    auto settings = StageSettings::Get();
    firstUncleared = progress.FirstUnclearedStage();
    if (settings)
      for (size_t i = 0; i < settings->StageIds().size(); ++i) {
        const PlayRecord* r = progress.StageRecord(settings->StageIds()[i]);
        entries.push_back({r ? r->bestStars : 0, static_cast<int>(i) > firstUncleared});
      }
  }
  if (_ui) _ui->GetObject().SetActive(false);
  map->GetObject().SetActive(true);
  if (map->TXT_Title) map->TXT_Title->Text = puzzles ? PlayTexts::MapPuzzles() : PlayTexts::MapStages();
  // With all five cleared, firstUncleared is 5 and the focus falls back to the last tile, 4. An
  // empty list gives -1.
  const int focus = std::min(firstUncleared, static_cast<int>(entries.size()) - 1);
  map->ShowTiles(entries, focus, [this](int index) { OnPickTile(index); });
}

void StateMachine_Lobby::HideMap() {
  if (IngameSceneUI_Map* map = _map.Get()) map->GetObject().SetActive(false);
  if (_ui) _ui->GetObject().SetActive(true);
}

void StateMachine_Lobby::OnPickTile(int index) {
  UserDataManager& progress = Progress();
  if (_mapPuzzles) {
    progress.SelectPuzzle(index);
    Enter(EIngameSceneState::Ingame);
  } else {
    progress.SelectStage(index);
    Enter(EIngameSceneState::IngameWithStage);
  }
}

void StateMachine_Lobby::Began() {
  if (_ui) _ui->GetObject().SetActive(true);
  // The map may have been the way into play; hiding it makes a return land on the title.
  if (_map) _map->GetObject().SetActive(false);
  if (_owner && _owner->IngameSceneUI()) _owner->IngameSceneUI()->EnableLoading(false);
}

void StateMachine_Lobby::Finish() {
  if (_ui) _ui->GetObject().SetActive(false);
  if (_map) _map->GetObject().SetActive(false);
}

void StateMachine_Lobby::OnTabToStart() {
  UserDataManager& progress = Progress();
  // When every stage is cleared this selects the place already current, which SelectStage ignores
  // without saving.
  progress.SelectStage(progress.StageToContinue());
  Enter(EIngameSceneState::IngameWithStage);
}

void StateMachine_Lobby::OnPuzzleMode() {
  UserDataManager& progress = Progress();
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
