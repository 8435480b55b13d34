#pragma once
// How close the arrangement of a stage's objects is to its authored answers, as one number:
// 1 for a perfect match, falling towards 0. Objects are matched to answers by id: each
// answer, in list order, claims the best-fitting object of its id that no earlier answer
// claimed. The grouping by id is built once in Init; GetScoreNormal, read every frame for
// the gauge, allocates nothing unless it logs an error.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "objects/BalancingObject.h"
#include "platform/scene/Ref.h"
#include "stage/BalancingStageAnswer.h"

class BalancingScoreCalculator {
 public:
  using ObjectList = std::vector<platform::Ref<BalancingObject>>;
  using AnswerList = std::vector<BalancingStageAnswer>;

  // Holds both lists by reference (they must outlive the calculator's use) and reads the
  // tolerances from PuzzleSettings. False, with an error line and nothing stored, when
  // either list is absent or empty.
  bool Init(const ObjectList* objects, const AnswerList* answers);
  // 0 when never primed. Not clamped: with consistent answers it lies in 0..1.
  float GetScoreNormal();

  float SuccessAngleZ() const { return _successAngleZ; }
  float SuccessDotValue() const { return _successDotValue; }
  float SuccessDistance() const { return _successDistance; }
  float MinScore() const { return _minScore; }
  float TotalScore() const { return _totalScore; }

 private:
  float CalcScore(const BalancingStageAnswer& answer);
  float _CalcScore(const BalancingStageAnswer& answer, const BalancingObject& object) const;
  float _CalcScoreRotationZ(const BalancingStageAnswer& answer, const BalancingObject& object) const;
  float _CalcScoreLinkedObject(const BalancingStageAnswer& answer, const BalancingObject& object) const;

  const ObjectList* _objects = nullptr;
  const AnswerList* _answers = nullptr;
  std::unordered_map<int32_t, std::vector<platform::Ref<BalancingObject>>> _objectSet;
  float _successAngleZ = 0;
  float _successDotValue = 0;
  float _successDistance = 0;
  float _minScore = 0;
  float _totalScore = 0;
};
