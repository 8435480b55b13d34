// The stage's three shows, each a routine of the stage. The stage only orchestrates: it
// asks each object to begin play or to change its physics state, counts the objects that
// have not reported back through one counting callback per show, watches the defeat
// board, and calls the done callback once when the show is over.
//
// No show waits for good: after the stage settings' show time limit (game time) a show
// names the objects that did not report and ends as its other end condition would: the
// appearance show binds the HUDs, a finish show ends in defeat.
#include <string>

#include "platform/app/Engine.h"
#include "platform/core/Log.h"
#include "stage/BalancingStage.h"
#include "stage/StageSettings.h"

namespace {

float ShowTimeLimit() {
  std::shared_ptr<StageSettings> settings = StageSettings::Get();
  return settings ? settings->ShowTimeLimitSeconds() : StageSettings::kDefaultShowTimeLimitSeconds;
}

}  // namespace

// What a finish show's callbacks share: the objects still to report and the defeat
// board's flag.
struct BalancingStage::FinishShow {
  int32_t waiterCount = 0;
  bool defeatCallback = false;
  bool timedOut = false;
};

void BalancingStage::ReportLateObjects(const char* operation, float seconds, const char* outcome,
                                       const std::function<bool(const BalancingObject&)>& reported) const {
  std::string late;
  for (const auto& ref : _balancingObjects) {
    const BalancingObject* object = ref.Get();
    if (!object || reported(*object)) continue;
    late += (late.empty() ? "" : ", ") + object->GetObject().Name();
  }
  platform::Log::Errorf("[BalancingStage.{}] stage {}: no report after {} s from {}; {}", operation, _id, seconds,
                        late.empty() ? "(none named)" : late, outcome);
}

// --- Appearance -----------------------------------------------------------------------

void BalancingStage::ShowAppearanceDirecting(AppearanceDone doneCallback) {
  StartRoutine(Co_ShowAppearanceDirecting(std::move(doneCallback)));
}

platform::Routine BalancingStage::Co_ShowAppearanceDirecting(AppearanceDone doneCallback) {
  auto waitCount = std::make_shared<int32_t>(0);
  for (const auto& ref : _balancingObjects) *waitCount += ref ? 1 : 0;
  const BalancingObject::DoneCallback ready = [waitCount] { --*waitCount; };
  for (const auto& ref : _balancingObjects)
    if (BalancingObject* object = ref.Get()) object->BeginIngame(ready);
  const float limit = ShowTimeLimit();
  float waited = 0;
  // The first test comes in this very step: objects that report at once cost no frame.
  while (*waitCount > 0) {
    if (waited >= limit) {
      ReportLateObjects("Co_ShowAppearanceDirecting", limit, "the handles are bound without waiting for them",
                        [](const BalancingObject& o) { return o.PhysicState() == EBObjPhysicState::Ingame; });
      break;
    }
    co_await platform::NextFrame{};
    waited += GetEngine().GetTime().DeltaTime();
  }
  InitHUDs();
  if (doneCallback) doneCallback();
}

// --- Finish ---------------------------------------------------------------------------

std::shared_ptr<BalancingStage::FinishShow> BalancingStage::BeginFinishShow(EBObjPhysicState state) {
  auto show = std::make_shared<FinishShow>();
  _finishShow = show;
  if (BalancingStageGoalChecker* goal = _successGoal.Get()) goal->SetCallback(nullptr);
  if (BalancingStageGoalChecker* board = _defeatBoard.Get())
    board->SetCallback([show] { show->defeatCallback = true; });
  if (BalancingStageGoalChecker* goal = _successGoal.Get()) goal->SetEnableCollision(true);
  if (BalancingStageGoalChecker* board = _defeatBoard.Get()) board->SetEnableCollision(true);
  for (const auto& ref : _balancingObjects) show->waiterCount += ref ? 1 : 0;
  const platform::EventList::Listener reported = [show] { --show->waiterCount; };
  for (const auto& ref : _balancingObjects) {
    BalancingObject* object = ref.Get();
    if (!object) continue;
    object->OnFinishDirectionCallback().Add(reported);
    object->ChangePhysicState(state);
  }
  return show;
}

platform::Routine BalancingStage::Co_WaitFinishShow(std::shared_ptr<FinishShow> show, const char* operation) {
  const float limit = ShowTimeLimit();
  float waited = 0;
  while (show->waiterCount > 0 && !show->defeatCallback) {
    if (waited >= limit) {
      show->timedOut = true;
      ReportLateObjects(operation, limit, "the show ends in defeat",
                        [](const BalancingObject& o) { return o.FinishReported(); });
      break;
    }
    co_await platform::NextFrame{};
    waited += GetEngine().GetTime().DeltaTime();
  }
}

platform::Routine BalancingStage::Co_ShowSuccessDirecting(FinishDone doneCallback) {
  std::shared_ptr<FinishShow> show = BeginFinishShow(EBObjPhysicState::Success);
  platform::Routine wait = Co_WaitFinishShow(show, "Co_ShowSuccessDirecting");
  co_await wait;
  // A touch of the defeat board wins, even after the last report: everything breaks apart.
  bool success = !show->defeatCallback && !show->timedOut;
  if (!success) ChangeAllObjects(EBObjPhysicState::FailFinish);
  if (doneCallback) doneCallback(success);
}

platform::Routine BalancingStage::Co_ShowDefeatDirecting(FinishDone doneCallback) {
  std::shared_ptr<FinishShow> show = BeginFinishShow(EBObjPhysicState::Fail_Shake);
  platform::Routine wait = Co_WaitFinishShow(show, "Co_ShowDefeatDirecting");
  co_await wait;
  if (doneCallback) doneCallback(false);
}

std::optional<bool> BalancingStage::FinishVerdict() const {
  if (!_finishRolled) return std::nullopt;
  if (!_rolledSuccess) return false;
  return !(_finishShow && (_finishShow->defeatCallback || _finishShow->timedOut));
}
