#include "stage/BalancingScoreCalculator.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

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

bool Same(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
bool Same(Vec3 a, Vec3 b) { return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z); }

// Below this many members a linked group is searched whole: sorting it would cost more.
constexpr size_t kSweepFrom = 12;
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
  _groupOf.clear();
  _groups.clear();
  _links.clear();
  _classes.clear();
  _classOf.clear();
  for (const auto& ref : *_objects) {
    BalancingObject* o = ref.Get();
    if (!o) continue;
    auto [it, made] = _groupOf.try_emplace(o->Id(), static_cast<int>(_groups.size()));
    if (made) {
      _groups.emplace_back();
      _groups.back().id = o->Id();
    }
    _groups[static_cast<size_t>(it->second)].refs.push_back(ref);
  }
  for (Group& g : _groups) {
    g.live.reserve(g.refs.size());
    g.byAxis.reserve(g.refs.size());
  }
  _totalScore = static_cast<float>(_objects->size());
  for (const BalancingStageAnswer& a : *_answers)
    if (a.LinkedBalancingObject) _totalScore += 1;
  return true;
}

float BalancingScoreCalculator::GetScoreNormal() {
  if (!_answers || !_objects) return 0;
  for (const auto& ref : *_objects)
    if (BalancingObject* o = ref.Get()) o->SetIsCheckedAnswer(false);
  ++_round;
  ClassifyAnswers();
  float sum = 0;
  for (size_t i = 0; i < _answers->size(); ++i)
    sum += CalcScore((*_answers)[i], _classes[static_cast<size_t>(_classOf[i])]);
  return sum / _totalScore;
}

// The answers are read live: the classes are made again whenever one of them changed.
void BalancingScoreCalculator::ClassifyAnswers() {
  const AnswerList& answers = *_answers;
  auto matches = [](const AnswerClass& c, const BalancingStageAnswer& a) {
    return c.id == a.BalancingObjectId && Same(c.rotation, a.AnswerRotationZ) &&
           c.linkedId == a.LinkedBalancingObjectId && Same(c.normal, a.AngleNormalForLInkedObject) &&
           Same(c.length, a.LengthForLinkedObject);
  };
  bool current = _classOf.size() == answers.size();
  for (size_t i = 0; current && i < answers.size(); ++i)
    current = matches(_classes[static_cast<size_t>(_classOf[i])], answers[i]);
  if (current) return;
  _classes.clear();
  _links.clear();
  _classOf.assign(answers.size(), 0);
  for (size_t i = 0; i < answers.size(); ++i) {
    const BalancingStageAnswer& a = answers[i];
    auto same = std::find_if(_classes.begin(), _classes.end(), [&](const AnswerClass& c) { return matches(c, a); });
    if (same != _classes.end()) {
      _classOf[i] = static_cast<int>(same - _classes.begin());
      continue;
    }
    const auto g = _groupOf.find(a.BalancingObjectId);
    const int group = g == _groupOf.end() ? -1 : g->second;
    int link = -1;
    if (a.LinkedBalancingObjectId != -1) {
      const auto l = _groupOf.find(a.LinkedBalancingObjectId);
      if (l == _groupOf.end()) {
        link = -2;
      } else if (group >= 0) {
        auto known = std::find_if(_links.begin(), _links.end(),
                                  [&](const Link& k) { return k.group == group && k.linked == l->second; });
        link = static_cast<int>(known - _links.begin());
        if (known == _links.end()) {
          _links.emplace_back();
          _links.back().group = group;
          _links.back().linked = l->second;
        }
      }
    }
    _classOf[i] = static_cast<int>(_classes.size());
    AnswerClass& c = _classes.emplace_back();
    c.id = a.BalancingObjectId;
    c.group = group;
    c.link = link;
    c.rotation = a.AnswerRotationZ;
    c.linkedId = a.LinkedBalancingObjectId;
    c.normal = a.AngleNormalForLInkedObject;
    c.length = a.LengthForLinkedObject;
    // Answers alike will claim from one ranking: room for all of the group at once.
    if (group >= 0) c.ranking.reserve(_groups[static_cast<size_t>(group)].refs.size());
  }
  for (Link& k : _links) k.nearest.reserve(_groups[static_cast<size_t>(k.group)].refs.size());
}

BalancingScoreCalculator::Group& BalancingScoreCalculator::Gathered(int index) {
  Group& g = _groups[static_cast<size_t>(index)];
  if (g.gathered == _round) return g;
  g.gathered = _round;
  g.live.clear();
  int order = 0;
  for (const auto& ref : g.refs) {
    BalancingObject* o = ref.Get();
    if (!o) continue;
    g.live.push_back({o, o->MainModelPosition(), Quarvendo::Util::CommonUtil::To360Angle(o->MainModelRotationZ()),
                      order++});
  }
  return g;
}

// The nearest is the first of the closest in group order, never the object itself; a sweep
// along the widest axis stops where that axis alone puts a member farther than the best, which
// the whole squared distance can only confirm (adding squares never makes a float smaller).
BalancingScoreCalculator::Near BalancingScoreCalculator::FindNearest(const Group& linked, const Member& from) const {
  const Member* nearest = nullptr;
  float nearestSqr = 0;
  auto consider = [&](const Member& m) {
    if (m.object == from.object) return;
    const float sqr = (m.position - from.position).SqrLength();
    if (!nearest || sqr < nearestSqr || (sqr == nearestSqr && m.order < nearest->order)) {
      nearest = &m;
      nearestSqr = sqr;
    }
  };
  if (!linked.sweep) {
    for (const Member& m : linked.live) consider(m);
  } else {
    const int axis = linked.axis;
    const float at = from.position[axis];
    const auto& order = linked.byAxis;
    auto coord = [&](int i) { return linked.live[static_cast<size_t>(i)].position[axis]; };
    const size_t start = static_cast<size_t>(
        std::lower_bound(order.begin(), order.end(), at, [&](int i, float v) { return coord(i) < v; }) - order.begin());
    auto beyond = [&](int i) {
      const float d = coord(i) - at;
      return nearest && d * d > nearestSqr;
    };
    for (size_t k = start; k < order.size() && !beyond(order[k]); ++k) consider(linked.live[static_cast<size_t>(order[k])]);
    for (size_t k = start; k-- > 0 && !beyond(order[k]);) consider(linked.live[static_cast<size_t>(order[k])]);
  }
  if (!nearest) return {{}, 0, false};
  const Vec3 v = nearest->position - from.position;
  return {v.Normalized(), v.Length(), true};
}

BalancingScoreCalculator::Link& BalancingScoreCalculator::Linked(int index) {
  Link& k = _links[static_cast<size_t>(index)];
  if (k.at == _round) return k;
  k.at = _round;
  const Group& from = Gathered(k.group);
  Group& to = Gathered(k.linked);
  if (to.sorted != _round) {
    to.sorted = _round;
    to.sweep = false;
    if (to.live.size() >= kSweepFrom) {
      Vec3 lo = to.live[0].position, hi = lo;
      bool finite = true;
      for (const Member& m : to.live) {
        finite = finite && std::isfinite(m.position.x) && std::isfinite(m.position.y) && std::isfinite(m.position.z);
        lo = {std::min(lo.x, m.position.x), std::min(lo.y, m.position.y), std::min(lo.z, m.position.z)};
        hi = {std::max(hi.x, m.position.x), std::max(hi.y, m.position.y), std::max(hi.z, m.position.z)};
      }
      if (finite) {
        const Vec3 extent = hi - lo;
        to.axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : (extent.y >= extent.z ? 1 : 2);
        to.byAxis.clear();
        for (size_t i = 0; i < to.live.size(); ++i) to.byAxis.push_back(static_cast<int>(i));
        std::sort(to.byAxis.begin(), to.byAxis.end(), [&](int a, int b) {
          return to.live[static_cast<size_t>(a)].position[to.axis] < to.live[static_cast<size_t>(b)].position[to.axis];
        });
        to.sweep = true;
      }
    }
  }
  k.nearest.clear();
  k.complete = true;
  for (const Member& m : from.live) {
    k.nearest.push_back(FindNearest(to, m));
    k.complete = k.complete && k.nearest.back().found;
  }
  return k;
}

void BalancingScoreCalculator::Rank(AnswerClass& cls) {
  cls.at = _round;
  cls.next = 0;
  cls.ranking.clear();
  cls.naive = cls.link == -2;
  if (cls.naive) return;
  const Group& g = Gathered(cls.group);
  const Link* link = nullptr;
  if (cls.link >= 0) {
    link = &Linked(cls.link);
    // A member without a nearest logs an error each time it is weighed: weigh answer by answer.
    if (!link->complete) {
      cls.naive = true;
      return;
    }
  }
  for (size_t i = 0; i < g.live.size(); ++i) {
    const Member& m = g.live[i];
    float s = RotationScore(cls.rotation, m.angle);
    s += link ? LinkScore(cls.normal, cls.length, link->nearest[i].length, link->nearest[i].normal) : 0.0f;
    cls.ranking.push_back({std::isnan(s) ? -std::numeric_limits<float>::infinity() : s, s, m.order});
  }
  std::sort(cls.ranking.begin(), cls.ranking.end(),
            [](const Ranked& a, const Ranked& b) { return a.key > b.key || (a.key == b.key && a.member < b.member); });
}

float BalancingScoreCalculator::CalcScore(const BalancingStageAnswer& answer, AnswerClass& cls) {
  if (cls.group < 0) {
    platform::Log::Errorf("[BalancingScoreCalculator.CalcScore] 점수 계산에 사용할 오브젝트를 찾을 수 없습니다. id: {}",
                          answer.BalancingObjectId);
    return 0;
  }
  if (cls.at != _round) Rank(cls);
  if (cls.naive) return CalcScoreNaive(answer);
  // Claims only grow within a score, so the first unclaimed place never moves back.
  const Group& g = _groups[static_cast<size_t>(cls.group)];
  while (cls.next < cls.ranking.size() &&
         g.live[static_cast<size_t>(cls.ranking[cls.next].member)].object->IsCheckedAnswer())
    ++cls.next;
  if (cls.next == cls.ranking.size()) return 0;
  const Ranked& best = cls.ranking[cls.next];
  if (!(best.score > 0)) return 0;
  BalancingObject* chosen = g.live[static_cast<size_t>(best.member)].object;
  chosen->SetIsCheckedAnswer(true);
  chosen->SetLastScore(best.score);
  chosen->SetLastAnswerIndex(answer.AnswerIndex);
  return best.score;
}

float BalancingScoreCalculator::CalcScoreNaive(const BalancingStageAnswer& answer) {
  const Group& g = _groups[static_cast<size_t>(_groupOf.at(answer.BalancingObjectId))];
  float best = 0;
  BalancingObject* chosen = nullptr;
  for (const auto& ref : g.refs) {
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

float BalancingScoreCalculator::RotationScore(float r, float objectAngle) const {
  const float a = objectAngle;
  const float d = std::min(std::fabs(r - a), std::min(r, a) + 360 - std::max(r, a));
  const float t = _successAngleZ;
  const float m = _minScore;
  if (d <= t) return m + (1 - d / t) * (1 - m);
  return m * (1 - (d - t) / (180 - t));
}

float BalancingScoreCalculator::_CalcScoreRotationZ(const BalancingStageAnswer& answer,
                                                    const BalancingObject& object) const {
  return RotationScore(answer.AnswerRotationZ, Quarvendo::Util::CommonUtil::To360Angle(object.MainModelRotationZ()));
}

float BalancingScoreCalculator::LinkScore(Vec3 answerNormal, float answerLength, float length, Vec3 n) const {
  const float m = _minScore;

  const float dot = Vec3::Dot(n, answerNormal) + 1;
  const float dd = _successDotValue;
  const float q = dd <= dot ? m + (dot - dd) / (2 - dd) * (1 - m) : dot / dd * m;
  const float direction = q * 0.5f;

  const float a = answerLength;
  const float s = _successDistance;
  float distance = 0;
  if (length <= a) {
    distance = 0.5f;
  } else {
    const float e = length - a;
    if (e <= s) distance = 0.5f * (m + (1 - e / s) * (1 - m));
    else if (e < 1) distance = 0.5f * m * (1 - (e - s) / (1 - s));
  }
  return direction + distance;
}

float BalancingScoreCalculator::_CalcScoreLinkedObject(const BalancingStageAnswer& answer,
                                                       const BalancingObject& object) const {
  if (answer.LinkedBalancingObjectId == -1) return 0;
  auto group = _groupOf.find(answer.LinkedBalancingObjectId);
  if (group == _groupOf.end()) {
    platform::Log::Errorf("[BalancingScoreCalculator._CalcScoreLinkedObject] 연결된 오브젝트를 찾을 수 없습니다. id: {}",
                          LinkedIdForLog(answer));
    return 0;
  }
  const Vec3 own = object.MainModelPosition();
  const BalancingObject* nearest = nullptr;
  float nearestSqr = 0;
  Vec3 nearestPos;
  for (const auto& ref : _groups[static_cast<size_t>(group->second)].refs) {
    const BalancingObject* o = ref.Get();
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
  return LinkScore(answer.AngleNormalForLInkedObject, answer.LengthForLinkedObject, v.Length(), v.Normalized());
}
