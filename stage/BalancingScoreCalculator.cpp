/*
 * Turns the placed objects and the authored answers into points earned over points available. Init
 * groups the objects by id once; GetScoreNormal then brings the answer classes up to date, reads
 * the poses, and either repeats the last result or lets the answers claim objects in list order.
 * Alike answers share one sorted ranking, while answers with something missing to log go through a
 * plain search that follows the same claiming rule. Rankings and nearest results are stamped with
 * _round, so they are made at most once per score.
 */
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

// Compares bits, not values: a NaN matches itself, so one NaN does not force a fresh score or new
// classes every frame, while 0 and -0 count as different.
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
  _lastQuiet = false;  // the next score is made afresh
  // Without the asset (its own error is logged) the tolerances are the authored defaults.
  const PuzzleSettings defaults;
  std::shared_ptr<PuzzleSettings> loaded = PuzzleSettings::Get();
  const PuzzleSettings& settings = loaded ? *loaded : defaults;
  _successAngleZ = settings.SuccessAngleZ();
  _successDotValue = settings.SuccessDotValue();
  _successDistance = settings.SuccessSupportFixtureDistance();
  _minScore = settings.Star1Percent();
  _groupOf.clear();
  _groups.clear();
  _links.clear();
  _classes.clear();
  // With _classOf empty its size differs from the answer count, so the next ClassifyAnswers
  // rebuilds classes and links against the new group indices.
  _classOf.clear();
  std::vector<std::vector<platform::Ref<BalancingObject>>> byGroup;
  for (const auto& ref : *_objects) {
    BalancingObject* o = ref.Get();
    if (!o) continue;
    auto [it, made] = _groupOf.try_emplace(o->Id(), static_cast<int>(_groups.size()));
    if (made) {
      _groups.emplace_back().id = o->Id();
      byGroup.emplace_back();
    }
    byGroup[static_cast<size_t>(it->second)].push_back(ref);
  }
  // Groups are flattened in order of first appearance. Ids 7, 3, 7 give group 0 the range [0, 2)
  // and group 1 the range [2, 3). _members and _byAxis use the same ranges, so all three need the
  // same size.
  _refs.clear();
  for (size_t g = 0; g < _groups.size(); ++g) {
    _groups[g].begin = static_cast<int>(_refs.size());
    _refs.insert(_refs.end(), byGroup[g].begin(), byGroup[g].end());
    _groups[g].end = static_cast<int>(_refs.size());
  }
  _members.assign(_refs.size(), {});
  _byAxis.assign(_refs.size(), 0);
  // One point per list entry for its angle, one more per answer whose linked reference is set:
  // four objects and three such answers make 7. The list is not empty here, so this divisor is at
  // least 1.
  _totalScore = static_cast<float>(_objects->size());
  for (const BalancingStageAnswer& a : *_answers)
    if (a.LinkedBalancingObject) _totalScore += 1;
  return true;
}

float BalancingScoreCalculator::GetScoreNormal() {
  if (!_answers || !_objects) return 0;
  const bool classesKept = ClassifyAnswers();
  Gather();
  // The same answers, objects, places and angles as the last score, which logged nothing:
  // this one would come out the same, bit for bit, and make the same claims on the same
  // objects (only this calculator writes them), so the last one stands. A score that logged
  // is made again, and logs again, as every frame's does.
  if (classesKept && _lastQuiet && SameAsLast()) return _lastSum / _totalScore;
  // Claims of the last score must go first, or its objects would still look taken. This comes
  // after the early return because a reused score keeps its claims.
  for (const auto& ref : *_objects)
    if (BalancingObject* o = ref.Get()) o->SetIsCheckedAnswer(false);
  // A new number makes every ranking and nearest result stale without clearing them. Fresh classes
  // and links carry 0, which the first round already differs from.
  ++_round;
  _quiet = true;
  float sum = 0;
  for (size_t i = 0; i < _answers->size(); ++i)
    sum += CalcScore((*_answers)[i], _classes[static_cast<size_t>(_classOf[i])]);
  Remember(sum);
  return sum / _totalScore;
}

// Relies on ClassifyAnswers having kept the classes, which covers each answer's id, angle and
// link. AnswerIndex is no part of a class but is written to the claimed object, so it is compared
// here.
bool BalancingScoreCalculator::SameAsLast() const {
  if (_lastObjects.size() != _objects->size() || _lastMembers.size() != _members.size() ||
      _lastAnswerIndices.size() != _answers->size())
    return false;
  for (size_t i = 0; i < _lastAnswerIndices.size(); ++i)
    if (_lastAnswerIndices[i] != (*_answers)[i].AnswerIndex) return false;
  for (size_t i = 0; i < _lastObjects.size(); ++i)
    if (_lastObjects[i] != (*_objects)[i].Get()) return false;
  for (size_t i = 0; i < _members.size(); ++i) {
    const Member& a = _members[i];
    const Member& b = _lastMembers[i];
    if (a.object != b.object) return false;
    if (a.object && !(Same(a.position, b.position) && Same(a.angle, b.angle))) return false;
  }
  return true;
}

void BalancingScoreCalculator::Remember(float sum) {
  _lastSum = sum;
  _lastQuiet = _quiet;
  _lastObjects.resize(_objects->size());
  for (size_t i = 0; i < _objects->size(); ++i) _lastObjects[i] = (*_objects)[i].Get();
  _lastMembers = _members;
  _lastAnswerIndices.resize(_answers->size());
  for (size_t i = 0; i < _answers->size(); ++i) _lastAnswerIndices[i] = (*_answers)[i].AnswerIndex;
}

// The answers are read live: the classes are made again whenever one of them changed
// (false then).
bool BalancingScoreCalculator::ClassifyAnswers() {
  const AnswerList& answers = *_answers;
  // Serves both to check the kept classes and to build new ones. An answer field that affects the
  // score but is not compared here would leave a stale ranking in use.
  auto matches = [](const AnswerClass& c, const BalancingStageAnswer& a) {
    return c.id == a.BalancingObjectId && Same(c.rotation, a.AnswerRotationZ) &&
           c.linkedId == a.LinkedBalancingObjectId && Same(c.normal, a.AngleNormalForLInkedObject) &&
           Same(c.length, a.LengthForLinkedObject);
  };
  bool current = _classOf.size() == answers.size();
  for (size_t i = 0; current && i < answers.size(); ++i)
    current = matches(_classes[static_cast<size_t>(_classOf[i])], answers[i]);
  if (current) return true;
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
    // An absent linked id gives -2; CalcScore tests the answer's own group first, so the link does
    // not matter when that is missing too. Otherwise two classes of id 7, both linked to id 3 at
    // different angles, share one Link and so one set of nearest searches.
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
  }
  // One ranking per class and one nearest per member of a linked group, laid out once.
  int at = 0;
  // Classes of one group need separate slots, since their scores order it differently. Two classes
  // over a group of 3 and one over a group of 5 begin at 0, 3 and 6, with 11 slots in all.
  for (AnswerClass& c : _classes) {
    c.begin = at;
    if (c.group >= 0) at += _groups[static_cast<size_t>(c.group)].end - _groups[static_cast<size_t>(c.group)].begin;
  }
  _ranking.assign(static_cast<size_t>(at), {});
  at = 0;
  for (Link& k : _links) {
    k.begin = at;
    at += _groups[static_cast<size_t>(k.group)].end - _groups[static_cast<size_t>(k.group)].begin;
  }
  _nearest.assign(static_cast<size_t>(at), {});
  return false;
}

// Clearing sorted keeps an axis order made from earlier poses from being reused. A gone member
// keeps its old position and angle, so readers must test object first.
void BalancingScoreCalculator::Gather() {
  for (Group& g : _groups) {
    g.live = 0;
    g.sorted = false;
    for (int i = g.begin; i < g.end; ++i) {
      Member& m = _members[static_cast<size_t>(i)];
      m.object = _refs[static_cast<size_t>(i)].Get();
      if (!m.object) continue;
      ++g.live;
      m.position = m.object->MainModelPosition();
      m.angle = Quarvendo::Util::CommonUtil::To360Angle(m.object->MainModelRotationZ());
    }
  }
}

// The nearest is the first of the closest in group order, never the object itself; a sweep
// along the widest axis stops where that axis alone puts a member farther than the best, which
// the whole squared distance can only confirm (adding squares never makes a float smaller).
BalancingScoreCalculator::Near BalancingScoreCalculator::FindNearest(const Group& linked, int fromIndex) const {
  const Member& from = _members[static_cast<size_t>(fromIndex)];
  int nearest = -1;
  float nearestSqr = 0;
  auto consider = [&](int i) {
    const Member& m = _members[static_cast<size_t>(i)];
    if (!m.object || m.object == from.object) return;
    const float sqr = (m.position - from.position).SqrLength();
    // The sweep meets members by coordinate, not in group order, so equal distances need the index
    // test to let the earlier member win whichever was met first.
    if (nearest < 0 || sqr < nearestSqr || (sqr == nearestSqr && i < nearest)) {
      nearest = i;
      nearestSqr = sqr;
    }
  };
  if (!linked.sweep) {
    for (int i = linked.begin; i < linked.end; ++i) consider(i);
  } else {
    const int axis = linked.axis;
    const float at = from.position[axis];
    const int* first = _byAxis.data() + linked.begin;
    const int* last = first + linked.live;
    auto coord = [&](int i) { return _members[static_cast<size_t>(i)].position[axis]; };
    const int* start = std::lower_bound(first, last, at, [&](int i, float v) { return coord(i) < v; });
    // Strictly greater, so a member that could tie is still weighed. From 5 with a best squared
    // distance of 4, a member at 7 is considered (4 is not above 4) and one at 7.5 ends that
    // direction (6.25 is).
    auto beyond = [&](int i) {
      const float d = coord(i) - at;
      return nearest >= 0 && d * d > nearestSqr;
    };
    for (const int* k = start; k < last && !beyond(*k); ++k) consider(*k);
    for (const int* k = start; k != first && !beyond(k[-1]); --k) consider(k[-1]);
  }
  if (nearest < 0) return {{}, 0, false};
  const Vec3 v = _members[static_cast<size_t>(nearest)].position - from.position;
  return {v.Normalized(), v.Length(), true};
}

void BalancingScoreCalculator::SortAlongAxis(Group& g) {
  // Set before the early returns, so a group found too small or unfit for sweeping is not examined
  // again this score; sweep alone tells FindNearest how to search.
  g.sorted = true;
  g.sweep = false;
  if (static_cast<size_t>(g.live) < kSweepFrom) return;
  int* out = _byAxis.data() + g.begin;
  Vec3 lo{}, hi{};
  bool any = false;
  for (int i = g.begin; i < g.end; ++i) {
    const Member& m = _members[static_cast<size_t>(i)];
    if (!m.object) continue;
    const Vec3 p = m.position;
    // A NaN would break the ordering that std::sort and the binary search need, and an infinity
    // would spoil the extents. Indices already written stay unread while sweep is false.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
    lo = any ? Vec3{std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)} : p;
    hi = any ? Vec3{std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)} : p;
    any = true;
    *out++ = i;
  }
  const Vec3 extent = hi - lo;
  g.axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : (extent.y >= extent.z ? 1 : 2);
  const int axis = g.axis;
  std::sort(_byAxis.data() + g.begin, out, [&](int a, int b) {
    return _members[static_cast<size_t>(a)].position[axis] < _members[static_cast<size_t>(b)].position[axis];
  });
  g.sweep = true;
}

BalancingScoreCalculator::Link& BalancingScoreCalculator::Linked(int index) {
  Link& k = _links[static_cast<size_t>(index)];
  if (k.at == _round) return k;
  k.at = _round;
  const Group& from = _groups[static_cast<size_t>(k.group)];
  Group& to = _groups[static_cast<size_t>(k.linked)];
  if (!to.sorted) SortAlongAxis(to);
  k.complete = true;
  for (int i = from.begin; i < from.end; ++i) {
    Near& n = _nearest[static_cast<size_t>(k.begin + i - from.begin)];
    if (!_members[static_cast<size_t>(i)].object) continue;
    n = FindNearest(to, i);
    k.complete = k.complete && n.found;
  }
  return k;
}

// Stamping the round first means a class found to be naive is also decided only once per score.
// Otherwise every live member is scored and sorted, so later answers of the class take the next
// free one without scoring again.
void BalancingScoreCalculator::Rank(AnswerClass& cls) {
  cls.at = _round;
  cls.next = 0;
  cls.size = 0;
  cls.naive = cls.link == -2;
  if (cls.naive) return;
  const Group& g = _groups[static_cast<size_t>(cls.group)];
  const Link* link = nullptr;
  if (cls.link >= 0) {
    link = &Linked(cls.link);
    // A member without a nearest logs an error each time it is weighed: weigh answer by answer.
    if (!link->complete) {
      cls.naive = true;
      return;
    }
  }
  Ranked* out = _ranking.data() + cls.begin;
  for (int i = g.begin; i < g.end; ++i) {
    const Member& m = _members[static_cast<size_t>(i)];
    if (!m.object) continue;
    float s = RotationScore(cls.rotation, m.angle);
    if (link) {
      const Near& n = _nearest[static_cast<size_t>(link->begin + i - g.begin)];
      s += LinkScore(cls.normal, cls.length, n.length, n.normal);
    }
    *out++ = {std::isnan(s) ? -std::numeric_limits<float>::infinity() : s, s, i};
  }
  Ranked* first = _ranking.data() + cls.begin;
  cls.size = static_cast<int>(out - first);
  // NaN has no place in the order std::sort needs, so the key puts such members last. Equal keys
  // go by member index, which matches CalcScoreNaive keeping the earliest of equals.
  std::sort(first, out,
            [](const Ranked& a, const Ranked& b) { return a.key > b.key || (a.key == b.key && a.member < b.member); });
}

float BalancingScoreCalculator::CalcScore(const BalancingStageAnswer& answer, AnswerClass& cls) {
  if (cls.group < 0) {
    _quiet = false;
    platform::Log::Errorf("[BalancingScoreCalculator.CalcScore] 점수 계산에 사용할 오브젝트를 찾을 수 없습니다. id: {}",
                          answer.BalancingObjectId);
    return 0;
  }
  if (cls.at != _round) Rank(cls);
  if (cls.naive) {
    _quiet = false;  // weighed answer by answer, as the error lines need
    return CalcScoreNaive(answer, _groups[static_cast<size_t>(cls.group)]);
  }
  // Claims only grow within a score, so the first unclaimed place never moves back.
  const Ranked* ranking = _ranking.data() + cls.begin;
  // Members claimed through another class of the same group are passed over too: with a ranking of
  // 2, 0, 1 and member 2 already claimed, next stops at 0.
  while (cls.next < cls.size && _members[static_cast<size_t>(ranking[cls.next].member)].object->IsCheckedAnswer())
    ++cls.next;
  if (cls.next == cls.size) return 0;
  const Ranked& best = ranking[cls.next];
  // Written this way round so that NaN is refused as well. The order is descending, so nothing
  // after this entry scores above 0 either, and the answer claims nothing.
  if (!(best.score > 0)) return 0;
  BalancingObject* chosen = _members[static_cast<size_t>(best.member)].object;
  chosen->SetIsCheckedAnswer(true);
  chosen->SetLastScore(best.score);
  chosen->SetLastAnswerIndex(answer.AnswerIndex);
  return best.score;
}

// Weighs each unclaimed member afresh, so a missing link is logged for each one. Starting from 0
// with a strict test, a score of 0 or NaN claims nothing and the earliest of equals wins.
float BalancingScoreCalculator::CalcScoreNaive(const BalancingStageAnswer& answer, const Group& g) {
  float best = 0;
  BalancingObject* chosen = nullptr;
  for (int i = g.begin; i < g.end; ++i) {
    BalancingObject* o = _refs[static_cast<size_t>(i)].Get();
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

// Measures the shorter way round: answer 350 and object 5 differ by min(345, 5 + 360 - 350) = 15.
// The score falls from 1 to m across the tolerance t, then to 0 at 180 degrees. With t = 10 and m
// = 0.5, 5 degrees give 0.75 and 15 give 0.5 * (1 - 5 / 170), about 0.485. Both t and 180 - t are
// divisors, so t must lie between 0 and 180.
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

  // The 1 shifts the range for unit vectors to 0 (opposite) through 2 (same), and the tolerance dd
  // is on that scale. With dd = 1.8 and m = 0.5, 1.9 gives q = 0.75 and 0.9 gives q = 0.25;
  // direction is half of q.
  const float dot = Vec3::Dot(n, answerNormal) + 1;
  const float dd = _successDotValue;
  const float q = dd <= dot ? m + (dot - dd) / (2 - dd) * (1 - m) : dot / dd * m;
  const float direction = q * 0.5f;

  const float a = answerLength;
  const float s = _successDistance;
  float distance = 0;
  // Being nearer than authored costs nothing; only the excess e does. With a = 2, s = 0.2 and m =
  // 0.5, a length of 2.1 gives 0.5 * (0.5 + 0.5 * 0.5) = 0.375. Beyond s the half point shrinks to
  // 0 at an excess of 1.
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
  const Group& linked = _groups[static_cast<size_t>(group->second)];
  // Must pick the same neighbour as FindNearest, or the path taken would change the score: group
  // order with a strict test keeps the earliest of equally near members.
  for (int i = linked.begin; i < linked.end; ++i) {
    const BalancingObject* o = _refs[static_cast<size_t>(i)].Get();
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
