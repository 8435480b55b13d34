/*
 * Runs a puzzle attempt as two routines on the in-game screen: Co_Began loads and sets up the
 * puzzle, Co_TryFinish judges it, and Next and Retry clear it and start Co_Began again. In
 * between, Update polls the answer for the gauge. The answer holds the loaded puzzle's piece list
 * and the handle groups pair with its pieces by index, so ClearPuzzle takes all three down
 * together. Which puzzle loads depends on the index in the stored progress, so Next and Retry
 * share the same path. Init has to find a screen first, or Began starts nothing.
 */
#include "puzzle/StateMachine_Ingame.h"

#include "platform/app/Engine.h"
#include "platform/core/Log.h"
#include "puzzle/StuffSettings.h"
#include "scene/IngameSceneMain.h"
#include "scene/IngameScreenBinding.h"
#include "platform/app/Engine.h"
#include "scene/AttemptReplay.h"
#include "scene/PlayEvents.h"
#include "scene/ResultPlacement.h"
#include "scene/UserDataManager.h"
#include "stage/PuzzleSettings.h"
#include "util/ObjectUtil.h"
#include "sound/GameSounds.h"

namespace IngameScene {

using Quarvendo::Util::ObjectTemplate;
using Quarvendo::Util::ObjectUtil;

// Needs the engine that Init takes from a non-null owner. _ui, on which the routines run, is
// likewise set only from such an owner.
UserDataManager& StateMachine_Ingame::Progress() const { return UserDataManager::Of(*_engine); }

void StateMachine_Ingame::Init(IngameSceneMain* owner) {
  _owner = owner;
  _engine = owner ? &owner->GetEngine() : nullptr;
  ::IngameSceneUI* sceneUI = owner ? owner->IngameSceneUI() : nullptr;
  _ui = sceneUI ? sceneUI->IngameUI() : nullptr;
  if (!_ui) {
    platform::Log::Error("[StateMachine_Ingame.Init] the scene UI has no in-game screen");
    return;
  }
  _ui->GetObject().SetActive(true);
  BindButtons();
  _ui->GetObject().SetActive(false);
}

void StateMachine_Ingame::BindButtons() {
  using M = StateMachine_Ingame;
  BindIngameScreen(*_ui, _owner, this, &M::OnClickExit, &M::OnClickTryFinish, &M::OnClickRetry, &M::OnClickNext);
}

void StateMachine_Ingame::StartOnScreen(platform::Routine routine) {
  // The screen component runs the routine; without a screen it is dropped.
  if (_ui) _ui->StartRoutine(std::move(routine));
}

void StateMachine_Ingame::Began() {
  _lastTouchedStuffUI.Reset();
  _backToLobby = false;
  if (!_ui) return;
  _ui->GetObject().SetActive(true);
  BindButtons();
  // The screen is shared with stage play, which hides these while it loads.
  _ui->VisibleAnswer(true);
  _ui->VisibleGauge(true);
  StartOnScreen(Co_Began());
}

platform::Routine StateMachine_Ingame::Co_Began() {
  _ui->VisibleBottomUI(false);
  _ui->HideResultUI();
  _ui->HideResultScore();
  // The false return covers a missing template and a failed instantiation; ClearPuzzle then also
  // removes whatever an earlier attempt left.
  if (!LoadPuzzle()) {
    // Nothing to play: no answer, an empty gauge, and back to the lobby.
    ClearPuzzle();
    _ui->SetGauge(0);
    // Only a flag here: Update makes the state change.
    _backToLobby = true;
    co_return;
  }
  _ui->SetPuzzleIcon(_currentPuzzle->Icon());
  PlayEvents::Start(Analytics(), Attempt());
  AttemptReplay::Started(_ui->GetEngine());
  // Both steps read the piece list, so they come after LoadPuzzle has succeeded.
  CreatePuzzleAnswer();
  InitStuffList();
  co_await platform::NextFrame{};
  // The pieces are already in their start row when loading is switched off a frame later, and they
  // begin to fall a frame after that.
  if (::IngameSceneUI* sceneUI = _owner ? _owner->IngameSceneUI() : nullptr) sceneUI->EnableLoading(false);
  co_await platform::NextFrame{};
  ChangePhysicStateAllStuffs(EStuffPhysicState::FullPhysic);
  co_await platform::Seconds{kDropSeconds};
  // The pieces are out of full physics before InitHUDs shows the handles, which are laid out from
  // where the pieces have come to be after the drop.
  ChangePhysicStateAllStuffs(EStuffPhysicState::EditingPosition);
  InitHUDs();
  _ui->VisibleBottomUI(true);
}

bool StateMachine_Ingame::LoadPuzzle() {
  auto settings = PuzzleSettings::Get();
  std::shared_ptr<platform::Template> tmpl = settings ? settings->GetCurrentPuzzle(Progress().CurrentPuzzleIndex()) : nullptr;
  if (!tmpl) {
    platform::Log::Error("[StateMachine_Ingame.LoadPuzzle] 퍼즐 템플릿을 찾을 수 없습니다.");
    return false;
  }
  _currentPuzzle = ObjectUtil::Instantiate<Puzzle>(ObjectTemplate(tmpl), nullptr);
  if (!_currentPuzzle) {
    platform::Log::Error("[StateMachine_Ingame.LoadPuzzle] 퍼즐 불러오기에 실패했습니다.");
    return false;
  }
  ClearStuffUIList();
  // Set before the loop, so that a list cut short by a failed group is still cleared:
  // ClearStuffUIList does nothing without this flag.
  _hasStuffUIList = true;
  _ui->VisibleRootForStuffUI(true);
  auto stuffSettings = StuffSettings::Get();
  std::shared_ptr<platform::Template> groupTemplate = stuffSettings ? stuffSettings->Template_SuffUI() : nullptr;
  size_t count = _currentPuzzle->PieceList().size();
  for (size_t i = 0; i < count; ++i) {
    StuffUI* group = ObjectUtil::Instantiate<StuffUI>(ObjectTemplate(groupTemplate), _ui->RootTransformForStuffUI());
    if (!group) {
      // The puzzle is played with the groups made so far.
      platform::Log::Error("[StateMchine_Ingame.LoadPuzzle] 물체의 UI 추가에 실패했습니다.");
      return true;
    }
    // Hidden until InitHUDs, so no handle can be used during the drop.
    group->GetObject().SetActive(false);
    _stuffUIList.emplace_back(group);
  }
  return true;
}

void StateMachine_Ingame::CreatePuzzleAnswer() {
  _currentPuzzleAnswer = std::make_unique<PuzzleAnswer>();
  _currentPuzzleAnswer->Init(&_currentPuzzle->PieceList());
}

void StateMachine_Ingame::InitStuffList() {
  float x = kStartRowX;
  for (const PuzzlePiece& piece : _currentPuzzle->PieceList()) {
    if (piece.Stuff) piece.Stuff->InitWithIngame(x);
    // Advances for an entry without a Stuff too, leaving its place empty. Four entries stand at
    // -0.3, 0, 0.3 and 0.6.
    x += kStartRowStep;
  }
}

void StateMachine_Ingame::ChangePhysicStateAllStuffs(EStuffPhysicState state) {
  if (!_currentPuzzle) return;
  for (const PuzzlePiece& piece : _currentPuzzle->PieceList())
    if (piece.Stuff) piece.Stuff->ChangePhysicState(state);
}

void StateMachine_Ingame::InitHUDs() {
  if (!_currentPuzzle) return;
  const std::vector<PuzzlePiece>& pieces = _currentPuzzle->PieceList();
  size_t count = _stuffUIList.size();
  // Group i serves piece i. The list can be shorter than the pieces when LoadPuzzle stopped early;
  // the remaining pieces then have no handles.
  for (size_t i = 0; i < count && i < pieces.size(); ++i) {
    StuffUI* group = _stuffUIList[i].Get();
    if (!group) continue;
    group->GetObject().SetActive(true);
    group->Init(pieces[i], [this](StuffUI* g) { OnTouchedStuffUI(g); });
  }
}

void StateMachine_Ingame::OnTouchedStuffUI(StuffUI* group) {
  // Hiding before showing matters when the same group is pressed twice: it ends up shown.
  if (StuffUI* last = _lastTouchedStuffUI.Get()) last->HideRotationUI();
  _lastTouchedStuffUI = group;
  if (group) group->ShowRotationUI();
}

void StateMachine_Ingame::Update() {
  if (_backToLobby) {
    // Cleared before the change, so the lobby is requested once.
    _backToLobby = false;
    if (_owner) _owner->ChangeState(EIngameSceneState::Lobby);
    return;
  }
  if (!_ui) return;
  _ui->SetGauge(_currentPuzzleAnswer ? _currentPuzzleAnswer->GetCurrentScore() : 0.0f);
}

void StateMachine_Ingame::OnClickTryFinish() {
  // Only an attempt with an answer can be finished.
  if (!_currentPuzzleAnswer) return;
  if (_owner) GameSounds::Play(_owner->GetScene(), SoundCue::Finish);
  StartOnScreen(Co_TryFinish());
}

platform::Routine StateMachine_Ingame::Co_TryFinish() {
  _ui->VisibleBottomUI(false);
  _ui->VisibleRootForStuffUI(false);
  // Judged before anything is recorded, so the record, the events and the result screen all use
  // the same result and score.
  bool result = _currentPuzzleAnswer && _currentPuzzleAnswer->CheckAnswer();
  const float score = _currentPuzzleAnswer ? _currentPuzzleAnswer->GetCurrentScore() : 0.0f;
  // The outcome stands from here: progress moves on now, not on Next, so leaving keeps it.
  UserDataManager& progress = Progress();
  // Taken while the progress index still names the puzzle just played; a later call could name the
  // one after it.
  const PlayEvents::Attempt attempt = Attempt();
  PlayEvents::Finish(Analytics(), attempt, score);
  const RecordedResult recorded = progress.RecordPuzzle(attempt.puzzlePath, score, result);
  PlayEvents::Result(Analytics(), attempt, recorded, result);
  AttemptReplay::Ended(_ui->GetEngine(), attempt, recorded, result);
  // This is the progress's ClearPuzzle, not the one of this class: the pieces stay in the scene,
  // and PlaceResult below still needs them.
  if (result) progress.ClearPuzzle();
  _ui->ShowResultUI(result);
  _ui->ShowResultScore(recorded);
  // Everything the puzzle draws is its arrangement: the pieces and whatever they stand on.
  if (Puzzle* puzzle = _currentPuzzle.Get()) _ui->PlaceResult(ResultPlacement::ScreenBoundsOf({&puzzle->GetObject()}));
  // A tap skips the rest of the pause.
  platform::Routine pause = _ui->WaitResult(kResultSeconds);
  co_await pause;
  _ui->HideResultUI();
  // Exactly one of the two buttons shows, and its handler is what clears the puzzle and starts
  // again.
  _ui->VisibleNextButton(result);
  _ui->VisibleRetryButton(!result);
}

platform::services::IAnalytics* StateMachine_Ingame::Analytics() const {
  return _owner ? &_owner->GetEngine().Services().Analytics() : nullptr;
}

PlayEvents::Attempt StateMachine_Ingame::Attempt() const {
  const int index = Progress().CurrentPuzzleIndex();
  auto settings = PuzzleSettings::Get();
  // Puzzle play has no stage, hence -1. Without settings the path is empty.
  return {.puzzle = true, .index = index, .stageId = -1, .puzzlePath = settings ? settings->PuzzlePath(index) : std::string()};
}

void StateMachine_Ingame::OnClickNext() {
  // The old puzzle goes first, since Co_Began stores the new one in the same fields. After a
  // success the index has already moved on, so the load finds the next puzzle.
  ClearPuzzle();
  if (_ui) _ui->VisibleNextButton(false);
  StartOnScreen(Co_Began());
}

void StateMachine_Ingame::OnClickRetry() {
  // After a defeat progress was not advanced, so Co_Began loads the same puzzle afresh, with its
  // pieces back in the start row.
  ClearPuzzle();
  if (_ui) _ui->VisibleRetryButton(false);
  StartOnScreen(Co_Began());
}

void StateMachine_Ingame::OnClickExit() {
  if (!_owner) return;
  if (::IngameSceneUI* sceneUI = _owner->IngameSceneUI()) sceneUI->EnableLoading(true);
  _owner->ChangeState(EIngameSceneState::Lobby);
}

void StateMachine_Ingame::Finish() {
  if (_ui) _ui->GetObject().SetActive(false);
  ClearPuzzle();
}

void StateMachine_Ingame::ClearPuzzle() {
  // The answer was given a pointer to the puzzle's piece list, so it is let go before the puzzle
  // that owns the list is destroyed. Every step tolerates nothing being loaded, which the failure
  // path in Co_Began relies on.
  if (_currentPuzzleAnswer) _currentPuzzleAnswer->Release();
  _currentPuzzleAnswer.reset();
  if (Puzzle* puzzle = _currentPuzzle.Get()) puzzle->GetScene().Destroy(&puzzle->GetObject());
  _currentPuzzle.Reset();
  if (StuffUI* last = _lastTouchedStuffUI.Get()) last->HideRotationUI();
  _lastTouchedStuffUI.Reset();
  ClearStuffUIList();
}

void StateMachine_Ingame::ClearStuffUIList() {
  if (!_hasStuffUIList) return;
  for (const platform::Ref<StuffUI>& group : _stuffUIList)
    if (StuffUI* g = group.Get()) g->GetScene().Destroy(&g->GetObject());
  _stuffUIList.clear();
  _hasStuffUIList = false;
}

}  // namespace IngameScene
