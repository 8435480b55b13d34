/*
 * Runs one stage from its start poses to its finish. InitForIngame shows the walls, makes hidden
 * HUDs, moves the objects to their start points and primes the score calculator; InitHUDs then
 * binds the HUDs to the objects, and LayOutHUDs fits their handles to the screen each frame. The
 * finishing calls all go through EndPlay first. ShowFinish also turns the score and a random roll
 * into success or defeat and starts the matching routine. Objects, start points and HUDs are
 * paired by list index, so their order matters.
 */
#include "stage/BalancingStage.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/app/Engine.h"
#include "platform/core/Log.h"
#include "platform/math/Random.h"
#include "stage/PuzzleSettings.h"
#include "util/ObjectUtil.h"

POISE_COMPONENT(BalancingStage);

using Quarvendo::Util::ObjectTemplate;
using Quarvendo::Util::ObjectUtil;

void BalancingStage::Describe(platform::Fields<BalancingStage>& f) {
  f.Private("_id", &BalancingStage::_id)
      .Private("_answerIcon", &BalancingStage::_answerIcon)
      .Private("_variableGravitySource", &BalancingStage::_variableGravitySource)
      .Private("_balancingObjects", &BalancingStage::_balancingObjects)
      .Private("_answers", &BalancingStage::_answers)
      .Private("_walls", &BalancingStage::_walls)
      .Private("_startPoints", &BalancingStage::_startPoints)
      .Private("_successGoal", &BalancingStage::_successGoal)
      .Private("_defeatBoard", &BalancingStage::_defeatBoard);
}

// --- Preparing for play ---------------------------------------------------------------

void BalancingStage::InitForIngame(std::shared_ptr<const platform::Template> hudTemplate, platform::SceneNode* hudRoot) {
  _hudTemplate = std::move(hudTemplate);
  _hudRoot = hudRoot ? &hudRoot->Object() : nullptr;
  SetVisibleWalls(true);
  CreateHUDs();
  for (size_t i = 0; i < _balancingObjects.size(); ++i) {
    BalancingObject* object = _balancingObjects[i].Get();
    if (!object) continue;
    // Paired by index: with four objects and three start points, object 3 logs an error and stays
    // in the pose it has, while the others are still placed.
    platform::SceneObject* start = i < _startPoints.size() ? _startPoints[i].Get() : nullptr;
    if (!start) {
      platform::Log::Errorf("[BalancingStage.InitForIngame] stage {}: no start point for object {} ({})", _id, i,
                            object->GetObject().Name());
      continue;
    }
    // The template holds the answer pose; play starts from the start point's pose.
    object->PlaceMainModel(start->Node().Position(), start->Node().EulerAngles().z);
  }
  // A calculator that refuses logs why and scores 0; the stage goes on.
  _scoreCalculator.Init(&_balancingObjects, &_answers);
}

void BalancingStage::CreateHUDs() {
  platform::SceneObject* root = _hudRoot.Get();
  if (!root) {
    // HUDs outside a canvas would be neither drawn nor pressed.
    platform::Log::Errorf("[BalancingStage.CreateHUDs] stage {}: no HUD root to put the HUDs under", _id);
    _huds.clear();
    return;
  }
  // HUDs already under the root are taken over and only the shortfall is made: two found for five
  // objects means three new ones. Surplus HUDs stay in the list, and InitHUDs leaves them alone.
  std::vector<BObjHUD*> found;
  root->GetComponentsInChildren<BObjHUD>(found, true);
  _huds.assign(found.begin(), found.end());
  while (_huds.size() < _balancingObjects.size()) {
    BObjHUD* hud = ObjectUtil::Instantiate<BObjHUD>(ObjectTemplate(_hudTemplate), &root->Node());
    if (!hud) {
      platform::Log::Error("[BalancingState.CreateHUDs] hud 생성에 실패했습니다.");
      return;
    }
    _huds.emplace_back(hud);
  }
  HideAllHUDs(false);
}

void BalancingStage::InitHUDs() {
  // With fewer HUDs than objects (a HUD could not be made) the last objects go without.
  for (size_t i = 0; i < _balancingObjects.size() && i < _huds.size(); ++i) {
    BObjHUD* hud = _huds[i].Get();
    if (!hud) continue;
    hud->GetObject().SetActive(true);
    // The callback holds a Ref rather than this, and looks it up on every press, so a press that
    // arrives after the stage is gone does nothing.
    platform::Ref<BalancingStage> self = this;
    hud->Init(_balancingObjects[i].Get(), [self](BObjHUD* touched) {
      if (BalancingStage* stage = self.Get()) stage->OnTouchedHUD(touched);
    });
  }
}

void BalancingStage::HideAllHUDs(bool withRelease) {
  for (const auto& ref : _huds) {
    BObjHUD* hud = ref.Get();
    if (!hud) continue;
    if (withRelease) hud->Release();
    hud->GetObject().SetActive(false);
  }
}

void BalancingStage::OnTouchedHUD(BObjHUD* hud) {
  // Hiding the last one before showing the new keeps at most one rotation HUD open. Pressing the
  // same HUD again hides and reshows it, and a null hud just closes the open one.
  if (BObjHUD* last = _lastTouchedHud.Get()) last->VisibleRotationHUD(false);
  _lastTouchedHud = hud;
  if (!hud) return;
  hud->VisibleRotationHUD(true);
  // Drawn beneath the others, so that where centre handles too close to part overlap the
  // next press there takes another object, and each can be reached by pressing again.
  hud->Node().SetSiblingIndex(0);
}

void BalancingStage::LayOutHUDs(const HandleLayout::Room& room) {
  // Kept between frames (this runs every frame), so a frame allocates nothing here.
  std::vector<BObjHUD*>& shown = _layoutShown;
  std::vector<platform::Vec2>& centres = _layoutCentres;
  std::vector<HandleLayout::Circle>& handles = _layoutHandles;
  // shown, centres and handles are filled in step, so one index means the same HUD in all three; a
  // HUD that is skipped must be skipped before the first push.
  shown.clear();
  centres.clear();
  handles.clear();
  float authored = 0;
  for (const auto& ref : _huds) {
    BObjHUD* hud = ref.Get();
    if (!hud || !hud->GetObject().ActiveInHierarchy()) continue;
    std::optional<platform::Vec2> at = hud->OriginOnScreen();
    if (!at) continue;
    shown.push_back(hud);
    centres.push_back(*at);
    authored = std::max(authored, hud->FittedCentreRadiusPixels());
  }
  if (shown.empty()) return;
  // The touch target is a width, and half of it is the radius: 88 pixels would give 44. The
  // largest fitted radius among the shown HUDs serves as the authored one for all.
  HandleLayout::OwnRadii(centres, authored, BObjHUD::MinTouchTargetPixels(GetEngine().GetScreen()) * 0.5f,
                         _layoutRadii, _layoutOrder);
  for (size_t i = 0; i < shown.size(); ++i) {
    shown[i]->SetCentreRadiusPixels(_layoutRadii[i]);
    handles.push_back({centres[i], shown[i]->CentreRadiusPixels()});
  }
  BObjHUD* last = _lastTouchedHud.Get();
  // shown holds no nulls, so a null or hidden last gives end(), and the test below stops there
  // before last is dereferenced.
  auto it = std::find(shown.begin(), shown.end(), last);
  // A held turn handle stays where the finger has it.
  if (it == shown.end() || last->DownHandle() || !last->RotationZ() ||
      !last->RotationZ()->GetObject().ActiveInHierarchy())
    return;
  const platform::Vec2 origin = centres[static_cast<size_t>(it - shown.begin())];
  BalancingObject* object = last->GetBalancingObject();
  const float degrees = object ? object->MainModelRotationZ() : 0.0f;
  last->SetTurnPlace(HandleLayout::PlaceTurn(
      origin, degrees, last->FittedTurnReachPixels(), last->TurnRadiusPixels(), handles, centres, room,
      last->TurnPlaced() ? std::optional<HandleLayout::TurnPlace>(last->TurnPlace()) : std::nullopt));
}

void BalancingStage::SetVisibleWalls(bool visible) {
  for (const auto& ref : _walls)
    if (platform::SceneObject* wall = ref.Get()) wall->SetActive(visible);
}

// --- Finishing ------------------------------------------------------------------------

std::vector<platform::SceneObject*> BalancingStage::ArrangementParts() const {
  std::vector<platform::SceneObject*> parts;
  for (const auto& o : _balancingObjects)
    if (o) parts.push_back(&o->GetObject());
  if (BalancingStageGoalChecker* goal = _successGoal.Get()) parts.push_back(&goal->GetObject());
  return parts;
}

// Takes away what belongs to play: walls, HUDs with their bindings, and the variable gravity
// source. The objects' physics state is left alone, so callers that want it changed do so
// afterwards.
void BalancingStage::EndPlay() {
  SetVisibleWalls(false);
  HideAllHUDs(true);
  if (platform::SceneObject* gravity = _variableGravitySource.Get()) gravity->SetActive(false);
}

void BalancingStage::ChangeAllObjects(EBObjPhysicState state) {
  for (const auto& ref : _balancingObjects)
    if (BalancingObject* object = ref.Get()) object->ChangePhysicState(state);
}

// Ends the stage as a failure without reading the score, with the same effect as Finish(false).
void BalancingStage::TryCheckAnswer() {
  EndPlay();
  ChangeAllObjects(EBObjPhysicState::FailFinish);
}

void BalancingStage::Finish(bool success) {
  EndPlay();
  ChangeAllObjects(success ? EBObjPhysicState::Success : EBObjPhysicState::FailFinish);
}

// Bands are tested from the top, because a high score passes the lower tests too. With
// Star2Percent 0.7 and Star3Percent 0.9, a score of 0.75 uses the two-star chance, and if that is
// 0.6 a roll of 0.55 succeeds while 0.65 fails. Below Star1Percent, or with a NaN score, no roll
// helps.
bool BalancingStage::RollSucceeds(float score, float roll, const PuzzleSettings& s) {
  if (score >= s.Star3Percent()) return roll <= s.Star3SuccessPercent();
  if (score >= s.Star2Percent()) return roll <= s.Star2SuccessPercent();
  if (score >= s.Star1Percent()) return roll <= s.Star1SuccessPercent();
  return false;
}

void BalancingStage::ShowFinish(FinishDone doneCallback) {
  EndPlay();
  float score = _scoreCalculator.GetScoreNormal();
  // Drawn on every finish, also when it cannot matter, so a seed replays the same finishes.
  float roll = platform::Random::Value();
  // Without settings there are no bands to test against, so the finish is a defeat whatever the
  // score.
  std::shared_ptr<PuzzleSettings> settings = PuzzleSettings::Get();
  bool success = settings && RollSucceeds(score, roll, *settings);
  // The outcome is stored before either routine starts, so it can already be read while the
  // directing runs. The callback is moved into just one of the two routines.
  _finishRolled = true;
  _rolledSuccess = success;
  platform::Log::Info(fmt::format("[BalancingStage.ShowFinish] stageId: {0},  score: {1},  random: {2},  success: {3}",
                                  _id, score, roll, success ? "True" : "False"));
  if (success)
    StartRoutine(Co_ShowSuccessDirecting(std::move(doneCallback)));
  else
    StartRoutine(Co_ShowDefeatDirecting(std::move(doneCallback)));
}
