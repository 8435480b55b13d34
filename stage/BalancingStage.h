#pragma once
// The component at the root of every stage template ("Stage/Stage_{0:000}"): everything
// authored for one stage, and the stage's side of play. The stage-play state calls, in
// this order: InitForIngame (walls shown, HUD pool gathered and hidden, objects on their
// start points, score primed), ShowAppearanceDirecting (objects drop and settle, then the
// HUDs are bound), CurrentScore every frame, ShowFinish (walls, HUDs and gravity source
// go, the score band and a roll decide, one finish show plays to its done callback); then
// it destroys the stage. Balancing models look the stage up above themselves to place the
// pivots of their shakes under the stage's node.
//
// The HUDs belong to the UI under the HUD root, not to the stage: each stage gathers what
// earlier stages left there and makes only the shortfall. The shows live in
// BalancingStageDirecting.cpp.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "input/BObjHUD.h"
#include "objects/BalancingObject.h"
#include "platform/render/Picture.h"
#include "platform/resources/Fields.h"
#include "platform/resources/Template.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "stage/BalancingScoreCalculator.h"
#include "stage/BalancingStageAnswer.h"
#include "stage/BalancingStageGoalChecker.h"

class PuzzleSettings;

class BalancingStage : public platform::Component {
 public:
  using AppearanceDone = std::function<void()>;
  using FinishDone = std::function<void(bool success)>;

  static void Describe(platform::Fields<BalancingStage>& f);

  int Id() const { return _id; }
  const std::shared_ptr<platform::Picture>& AnswerIcon() const { return _answerIcon; }
  // 0..1: how close the arrangement is to the answers (0 until InitForIngame).
  float CurrentScore() { return _scoreCalculator.GetScoreNormal(); }

  // Prepares the stage for play with the in-game screen's HUD template and HUD parent.
  void InitForIngame(std::shared_ptr<const platform::Template> hudTemplate, platform::SceneNode* hudRoot);
  // The objects drop in and settle; then the HUDs are bound and shown and `doneCallback`
  // (may be empty) runs once. Without objects it all happens inside this call.
  void ShowAppearanceDirecting(AppearanceDone doneCallback);
  void SetVisibleWalls(bool visible);
  // Ends the stage at once: walls, HUDs and gravity source go and every object breaks apart.
  void TryCheckAnswer();
  // Ends the stage at once without a show: every object to Success or FailFinish.
  void Finish(bool success);
  // The finish of a played stage: decides and plays the success or defeat show, whose
  // done callback gets the final outcome once (a success show can still end in defeat).
  void ShowFinish(FinishDone doneCallback);
  // The band decision: the first band whose threshold the score reaches decides by the
  // roll; below the lowest band nothing succeeds.
  static bool RollSucceeds(float score, float roll, const PuzzleSettings& settings);
  // The outcome as it stands: empty before ShowFinish, then the roll's, turned to a defeat
  // as soon as the success show meets the defeat board or its time limit.
  std::optional<bool> FinishVerdict() const;

  // Content validation of a built stage template (BalancingStageContent.cpp): a start
  // point per object, answers naming ids of the stage's objects, links named by both id and
  // reference, the answer picture, and the id of the file's name.
  void CheckContent(platform::LoadContext& ctx) const;

  platform::SceneObject* VariableGravitySource() const { return _variableGravitySource.Get(); }
  const std::vector<platform::Ref<BalancingObject>>& BalancingObjects() const { return _balancingObjects; }
  const std::vector<BalancingStageAnswer>& Answers() const { return _answers; }
  const std::vector<platform::Ref<platform::SceneObject>>& Walls() const { return _walls; }
  // Start points are authored as objects; an object's start is its node's world position.
  const std::vector<platform::Ref<platform::SceneObject>>& StartPoints() const { return _startPoints; }
  BalancingStageGoalChecker* SuccessGoal() const { return _successGoal.Get(); }
  // Every drawn part of the arrangement being judged: each balancing object with all it
  // holds (joint sub-models, fragments once broken) and the fixed stand the pieces are
  // built on (the success goal with its post). The board, walls, plinth and gravity
  // source are the stage's setting, not part of it.
  std::vector<platform::SceneObject*> ArrangementParts() const;
  BalancingStageGoalChecker* DefeatBoard() const { return _defeatBoard.Get(); }
  // The HUD pool of this stage; the first N are bound to the N objects in order.
  const std::vector<platform::Ref<BObjHUD>>& HUDs() const { return _huds; }
  BObjHUD* LastTouchedHud() const { return _lastTouchedHud.Get(); }
  // Sizes the shown HUDs' centre handles and places the shown turn handle among them, clear
  // of `room` (util/HandleLayout.h); stage play calls it every frame.
  void LayOutHUDs(const HandleLayout::Room& room);

 private:
  void CreateHUDs();
  void InitHUDs();
  void HideAllHUDs(bool withRelease);
  void OnTouchedHUD(BObjHUD* hud);
  // What every finish does first: walls and HUDs hidden (HUDs released), gravity source off.
  void EndPlay();
  void ChangeAllObjects(EBObjPhysicState state);

  // The shows (BalancingStageDirecting.cpp).
  struct FinishShow;
  platform::Routine Co_ShowAppearanceDirecting(AppearanceDone doneCallback);
  platform::Routine Co_ShowSuccessDirecting(FinishDone doneCallback);
  platform::Routine Co_ShowDefeatDirecting(FinishDone doneCallback);
  std::shared_ptr<FinishShow> BeginFinishShow(EBObjPhysicState state);
  platform::Routine Co_WaitFinishShow(std::shared_ptr<FinishShow> show, const char* operation);
  void ReportLateObjects(const char* operation, float seconds, const char* outcome,
                         const std::function<bool(const BalancingObject&)>& reported) const;

  int _id = 0;
  std::shared_ptr<platform::Picture> _answerIcon;
  platform::Ref<platform::SceneObject> _variableGravitySource;
  std::vector<platform::Ref<BalancingObject>> _balancingObjects;
  std::vector<BalancingStageAnswer> _answers;
  std::vector<platform::Ref<platform::SceneObject>> _walls;
  std::vector<platform::Ref<platform::SceneObject>> _startPoints;
  platform::Ref<BalancingStageGoalChecker> _successGoal;
  platform::Ref<BalancingStageGoalChecker> _defeatBoard;

  std::shared_ptr<const platform::Template> _hudTemplate;
  platform::Ref<platform::SceneObject> _hudRoot;
  std::vector<platform::Ref<BObjHUD>> _huds;
  // LayOutHUDs' working lists, kept for their capacity.
  std::vector<BObjHUD*> _layoutShown;
  std::vector<platform::Vec2> _layoutCentres;
  std::vector<float> _layoutRadii;
  std::vector<size_t> _layoutOrder;
  std::vector<HandleLayout::Circle> _layoutHandles;
  platform::Ref<BObjHUD> _lastTouchedHud;
  BalancingScoreCalculator _scoreCalculator;
  bool _finishRolled = false;
  bool _rolledSuccess = false;
  std::shared_ptr<FinishShow> _finishShow;
};
