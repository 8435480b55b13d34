#pragma once
// The component at the root of every stage template ("Stage/Stage_{0:000}"): everything
// authored for one stage. Balancing models look it up above themselves to place the pivots
// of their shakes under the stage's node.
#include <memory>
#include <vector>

#include "objects/BalancingObject.h"
#include "platform/render/Picture.h"
#include "platform/resources/Fields.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "stage/BalancingStageAnswer.h"
#include "stage/BalancingStageGoalChecker.h"

class BalancingStage : public platform::Component {
 public:
  static void Describe(platform::Fields<BalancingStage>& f);

  int Id() const { return _id; }
  const std::shared_ptr<platform::Picture>& AnswerIcon() const { return _answerIcon; }

  platform::SceneObject* VariableGravitySource() const { return _variableGravitySource.Get(); }
  const std::vector<platform::Ref<BalancingObject>>& BalancingObjects() const { return _balancingObjects; }
  const std::vector<BalancingStageAnswer>& Answers() const { return _answers; }
  const std::vector<platform::Ref<platform::SceneObject>>& Walls() const { return _walls; }
  // Start points are authored as objects; an object's start is its node's world position.
  const std::vector<platform::Ref<platform::SceneObject>>& StartPoints() const { return _startPoints; }
  BalancingStageGoalChecker* SuccessGoal() const { return _successGoal.Get(); }
  BalancingStageGoalChecker* DefeatBoard() const { return _defeatBoard.Get(); }

 private:
  int _id = 0;
  std::shared_ptr<platform::Picture> _answerIcon;
  platform::Ref<platform::SceneObject> _variableGravitySource;
  std::vector<platform::Ref<BalancingObject>> _balancingObjects;
  std::vector<BalancingStageAnswer> _answers;
  std::vector<platform::Ref<platform::SceneObject>> _walls;
  std::vector<platform::Ref<platform::SceneObject>> _startPoints;
  platform::Ref<BalancingStageGoalChecker> _successGoal;
  platform::Ref<BalancingStageGoalChecker> _defeatBoard;
};
