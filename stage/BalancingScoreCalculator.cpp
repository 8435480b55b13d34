/*
 * Turns the objects' current poses into points and divides their sum by the best possible total.
 * An answer can earn up to 1 for its object's Z rotation and, if it names a link, up to 1 more:
 * half for the direction to the nearest linked object, half for the distance. Init must succeed
 * first, since it groups the objects and fixes the tolerances and the total. Rotation, direction
 * and distance share one shape: full marks at a perfect fit, the _minScore share at the edge of
 * the tolerance, then down to 0.
 */
#include "stage/BalancingScoreCalculator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "stage/PuzzleSettings.h"
#include "util/CommonUtil.h"

using platform::Vec3;

namespace {
// The id the link errors print: the linked reference's own, or the authored linked id when
// the reference is empty.
int LinkedIdForLog(const BalancingStageAnswer& answer) {
  const BalancingObject* linked = answer.LinkedBalancingObject.Get();
  return linked ? linked->Id() : answer.LinkedBalancingObjectId;
}
}  // namespace

bool BalancingScoreCalculator::Init(const ObjectList* objects, const AnswerList* answers) {
  if (!objects || objects->empty()) {
    platform::Log::Error("[BalancingScoreCalculator.Init] 오브젝트가 없습니다.");
    return false;
  }
  if (!answers || answers->empty()) {
    platform::Log::Error("[BalancingScoreCalculator.Init] 정답 정보가 없습니다.");
    return false;
  }
  _objects = objects;
  _answers = answers;
  // Without the asset (its own error is logged) the tolerances are the authored defaults.
  const PuzzleSettings defaults;
  std::shared_ptr<PuzzleSettings> loaded = PuzzleSettings::Instance();
  const PuzzleSettings& settings = loaded ? *loaded : defaults;
  _successAngleZ = settings.SuccessAngleZ();
  _successDotValue = settings.SuccessDotValue();
  _successDistance = settings.SuccessSupportFixtureDistance();
  _minScore = settings.Star1Percent();
  _objectSet.clear();
  for (const auto& ref : *_objects)
    if (BalancingObject* o = ref.Get()) _objectSet[o->Id()].push_back(ref);
  // The best possible sum: 1 per object plus 1 per linked answer, so three objects and one link
  // give 4. Links are counted by reference here but scored by id, so an answer must carry both or
  // neither.
  _totalScore = static_cast<float>(_objects->size());
  for (const BalancingStageAnswer& a : *_answers)
    if (a.LinkedBalancingObject) _totalScore += 1;
  return true;
}

float BalancingScoreCalculator::GetScoreNormal() {
  if (!_answers || !_objects) return 0;
  // Claims are kept on the objects themselves, so the previous call's must be wiped before
  // matching starts.
  for (const auto& ref : *_objects)
    if (BalancingObject* o = ref.Get()) o->SetIsCheckedAnswer(false);
  float sum = 0;
  for (const BalancingStageAnswer& answer : *_answers) sum += CalcScore(answer);
  return sum / _totalScore;
}

float BalancingScoreCalculator::CalcScore(const BalancingStageAnswer& answer) {
  auto group = _objectSet.find(answer.BalancingObjectId);
  if (group == _objectSet.end()) {
    platform::Log::Errorf("[BalancingScoreCalculator.CalcScore] 점수 계산에 사용할 오브젝트를 찾을 수 없습니다. id: {}",
                          answer.BalancingObjectId);
    return 0;
  }
  // Starting at 0 with a strict comparison means an object scoring 0 is not claimed and a tie goes
  // to the earlier object.
  float best = 0;
  BalancingObject* chosen = nullptr;
  for (const auto& ref : group->second) {
    BalancingObject* o = ref.Get();
    if (!o || o->IsCheckedAnswer()) continue;
    const float s = _CalcScore(answer, *o);
    if (s > best) {
      best = s;
      chosen = o;
    }
  }
  if (!chosen) return 0;
  chosen->SetIsCheckedAnswer(true);
  chosen->SetLastScore(best);
  chosen->SetLastAnswerIndex(answer.AnswerIndex);
  return best;
}

float BalancingScoreCalculator::_CalcScore(const BalancingStageAnswer& answer, const BalancingObject& object) const {
  return _CalcScoreRotationZ(answer, object) + _CalcScoreLinkedObject(answer, object);
}

float BalancingScoreCalculator::_CalcScoreRotationZ(const BalancingStageAnswer& answer,
                                                    const BalancingObject& object) const {
  const float a = Quarvendo::Util::CommonUtil::To360Angle(object.MainModelRotationZ());
  const float r = answer.AnswerRotationZ;
  // The shorter way round the circle: for 5 and 350 the plain difference is 345 and the wrapped
  // one 5 + 360 - 350 = 15, so d is 15. With t = 10 and m = 0.5, d = 5 scores 0.75 and d = 15
  // about 0.485.
  const float d = std::min(std::fabs(r - a), std::min(r, a) + 360 - std::max(r, a));
  const float t = _successAngleZ;
  const float m = _minScore;
  if (d <= t) return m + (1 - d / t) * (1 - m);
  return m * (1 - (d - t) / (180 - t));
}

float BalancingScoreCalculator::_CalcScoreLinkedObject(const BalancingStageAnswer& answer,
                                                       const BalancingObject& object) const {
  if (answer.LinkedBalancingObjectId == -1) return 0;
  auto group = _objectSet.find(answer.LinkedBalancingObjectId);
  if (group == _objectSet.end() || group->second.empty()) {
    platform::Log::Errorf("[BalancingScoreCalculator._CalcScoreLinkedObject] 연결된 오브젝트를 찾을 수 없습니다. id: {}",
                          LinkedIdForLog(answer));
    return 0;
  }
  const Vec3 own = object.MainModelPosition();
  const BalancingObject* nearest = nullptr;
  float nearestSqr = 0;
  Vec3 nearestPos;
  for (const auto& ref : group->second) {
    const BalancingObject* o = ref.Get();
    // An answer may link to its own object's id, so the object must not count as its own nearest
    // neighbour.
    if (!o || o == &object) continue;
    const Vec3 p = o->MainModelPosition();
    const float sqr = (p - own).SqrLength();
    if (!nearest || sqr < nearestSqr) {
      nearest = o;
      nearestSqr = sqr;
      nearestPos = p;
    }
  }
  if (!nearest) {
    platform::Log::Errorf(
        "[BalancingScoreCalculator._CalcScoreLinkedObject] 가까운 거리의 연결된 오브젝트를 찾을 수 없습니다. id: {}",
        LinkedIdForLog(answer));
    return 0;
  }
  const Vec3 v = nearestPos - own;
  const float length = v.Length();
  const Vec3 n = v.Normalized();
  const float m = _minScore;

  // Shifts the dot product from -1..1 to 0..2, the scale _successDotValue is compared on. With dd
  // = 1.5 and m = 0.5, a shifted dot of 1.75 gives q = 0.75 and one of 0.75 gives 0.25.
  const float dot = Vec3::Dot(n, answer.AngleNormalForLInkedObject) + 1;
  const float dd = _successDotValue;
  const float q = dd <= dot ? m + (dot - dd) / (2 - dd) * (1 - m) : dot / dd * m;
  const float direction = q * 0.5f;

  const float a = answer.LengthForLinkedObject;
  const float s = _successDistance;
  float distance = 0;
  // Being nearer than the authored length costs nothing. With s = 0.2 and m = 0.5, an excess of
  // 0.1 gives 0.375 and one of 0.6 gives 0.125; from 1 upwards it gives 0.
  if (length <= a) {
    distance = 0.5f;
  } else {
    const float e = length - a;
    if (e <= s) distance = 0.5f * (m + (1 - e / s) * (1 - m));
    else if (e < 1) distance = 0.5f * m * (1 - (e - s) / (1 - s));
  }
  return direction + distance;
}
