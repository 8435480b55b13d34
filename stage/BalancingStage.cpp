#include "stage/BalancingStage.h"

POISE_COMPONENT(BalancingStage);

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
