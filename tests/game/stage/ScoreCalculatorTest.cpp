// The stage score: the arithmetic of rotations and links against authored answers, the
// claiming of objects by id, and the error lines.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <tuple>
#include <cmath>
#include <random>

#include "stage/BalancingScoreCalculator.h"
#include "util/CommonUtil.h"
#include "tests/game/objects/ObjectsFixture.h"

namespace objects_test {
namespace {

// A row of the table below: one scene object to build, with the pose that is set on its main
// model. A rotation may lie outside 0 to 360, as the -30 case does.
struct Obj {
  int id;
  Vec3 position;
  float rotationZ;
};
// One authored answer, copied field by field into a BalancingStageAnswer. The linked id and the
// linked reference are kept apart so that a case can give one without the other: the id selects
// which objects are searched, while the reference adds to the divisor.
struct Ans {
  int index;
  int id;
  float rotationZ;
  // -1 means the answer has no link, so its score comes from rotation alone.
  int linkedId = -1;
  int linkedRef = -1;  // index into the case's objects, -1: no reference
  Vec3 normal{};
  float length = 0;
};
// An arrangement with everything one scoring of it must leave behind: the normalised score, the
// marks on the objects and the error lines.
struct Case {
  const char* name;
  std::vector<Obj> objects;
  std::vector<Ans> answers;
  // Sum of the claimed scores divided by the number of objects plus the number of answers that
  // hold a linked reference. It can pass 1 when a link id comes without its reference.
  float score;
  // Raw scores before the division: up to 1 for rotation and up to 1 more for a link, so a perfect
  // linked object has 2. An object that was not claimed stays at 0 here, because each case builds
  // new objects.
  std::vector<float> lastScores;  // per object
  // The AnswerIndex of the claiming answer, not its place in the list; -1 where no answer claimed
  // the object.
  std::vector<int> lastIndices;   // per object
  std::vector<std::string> errors;
};

// Places a linked object 2 units away but 20 degrees off the x axis. The distance half then stays
// full and the loss comes from the direction half alone.
const float kCos20 = std::cos(20 * kDeg2Rad), kSin20 = std::sin(20 * kDeg2Rad);

// Default settings: m = 0.6 at the edge of each tolerance, T = 15 degrees, S = 0.05 units,
// direction threshold 1 + cos(20 rad) = 1.408.
const std::vector<Case>& Cases() {
  // Worked example, "linked 0.025 beyond": rotation gives 1, direction 0.5, and distance 0.5 *
  // (0.6 + 0.5 * 0.4) = 0.4, so the first object has 1.9. The second adds 1, and the divisor is
  // two objects plus one linked reference: 2.9 / 3 = 0.966667. In "two of one id", the first
  // answer takes the object at 2 degrees (0.946667) over the one at 10 (0.733333), leaving the
  // latter a perfect fit for the second answer: 1.946667 / 2 = 0.973333.
  static const std::vector<Case> cases = {
      {"turned 10 degrees", {{1, {}, 10}}, {{0, 1, 0}}, 0.733333f, {0.733333f}, {0}, {}},
      {"off by 7.5", {{1, {}, 7.5f}}, {{0, 1, 0}}, 0.8f, {0.8f}, {0}, {}},
      {"off by 97.5", {{1, {}, 97.5f}}, {{0, 1, 0}}, 0.3f, {0.3f}, {0}, {}},
      {"exactly at the tolerance", {{1, {}, 15}}, {{0, 1, 0}}, 0.6f, {0.6f}, {0}, {}},
      {"opposite scores nothing and claims nothing", {{1, {}, 0}}, {{0, 1, 180}}, 0, {0}, {-1}, {}},
      {"-30 is 330, 40 from 10", {{1, {}, -30}}, {{0, 1, 10}}, 0.509091f, {0.509091f}, {0}, {}},
      {"across zero", {{1, {}, 350}}, {{0, 1, 5}}, 0.6f, {0.6f}, {0}, {}},
      {"linked, perfect",
       {{1, {}, 0}, {2, {2, 0, 0}, 0}},
       {{0, 1, 0, 2, 1, {1, 0, 0}, 2}, {1, 2, 0}},
       1,
       {2, 1},
       {0, 1},
       {}},
      {"linked 0.025 beyond the answer distance",
       {{1, {}, 0}, {2, {2.025f, 0, 0}, 0}},
       {{0, 1, 0, 2, 1, {1, 0, 0}, 2}, {1, 2, 0}},
       0.966667f,
       {1.9f, 1},
       {0, 1},
       {}},
      {"linked 0.525 beyond",
       {{1, {}, 0}, {2, {2.525f, 0, 0}, 0}},
       {{0, 1, 0, 2, 1, {1, 0, 0}, 2}, {1, 2, 0}},
       0.883333f,
       {1.65f, 1},
       {0, 1},
       {}},
      {"linked farther than a unit beyond: the direction still counts",
       {{1, {}, 0}, {2, {3.5f, 0, 0}, 0}},
       {{0, 1, 0, 2, 1, {1, 0, 0}, 2}, {1, 2, 0}},
       0.833333f,
       {1.5f, 1},
       {0, 1},
       {}},
      {"linked at right angles: below the threshold",
       {{1, {}, 0}, {2, {0, 2, 0}, 0}},
       {{0, 1, 0, 2, 1, {1, 0, 0}, 2}, {1, 2, 0}},
       0.904352f,
       {1.713056f, 1},
       {0, 1},
       {}},
      {"linked 20 degrees off: above the threshold",
       {{1, {}, 0}, {2, {2 * kCos20, 2 * kSin20, 0}, 0}},
       {{0, 1, 0, 2, 1, {1, 0, 0}, 2}, {1, 2, 0}},
       0.993208f,
       {1.979623f, 1},
       {0, 1},
       {}},
      {"two of one id: the better fit is claimed first",
       {{3, {}, 10}, {3, {5, 0, 0}, 2}},
       {{0, 3, 0}, {1, 3, 10}},
       0.973333f,
       {1, 0.946667f},
       {1, 0},
       {}},
      {"a tie goes to the earlier object", {{3, {}, 5}, {3, {5, 0, 0}, 5}}, {{0, 3, 0}}, 0.433333f, {0.866667f, 0}, {0, -1}, {}},
      {"every object of the id already claimed", {{1, {}, 0}}, {{5, 1, 0}, {6, 1, 0}}, 1, {1}, {5}, {}},
      {"an answer without a link adds nothing to the divisor", {{1, {}, 0}, {2, {}, 0}}, {{0, 1, 0}}, 0.5f, {1, 0}, {0, -1}, {}},
      {"a link id without its reference is not counted, so the score passes 1",
       {{1, {}, 0}, {2, {2, 0, 0}, 0}},
       {{0, 1, 0, 2, -1, {1, 0, 0}, 2}, {1, 2, 0}},
       1.5f,
       {2, 1},
       {0, 1},
       {}},
      {"no object of the answer's id",
       {{1, {}, 0}},
       {{0, 9, 0}},
       0,
       {0},
       {-1},
       {"[BalancingScoreCalculator.CalcScore] 점수 계산에 사용할 오브젝트를 찾을 수 없습니다. id: 9"}},
      {"no object of the linked id: the reference's id is printed",
       {{1, {}, 0}, {2, {2, 0, 0}, 0}},
       {{0, 1, 0, 7, 1, {1, 0, 0}, 2}},
       0.333333f,
       {1, 0},
       {0, -1},
       {"[BalancingScoreCalculator._CalcScoreLinkedObject] 연결된 오브젝트를 찾을 수 없습니다. id: 2"}},
      {"no object of the linked id and no reference: the linked id is printed",
       {{1, {}, 0}},
       {{0, 1, 0, 7, -1, {1, 0, 0}, 2}},
       1,
       {1},
       {0},
       {"[BalancingScoreCalculator._CalcScoreLinkedObject] 연결된 오브젝트를 찾을 수 없습니다. id: 7"}},
      {"the linked group holds only the scored object",
       {{1, {}, 0}},
       {{0, 1, 0, 1, 0, {1, 0, 0}, 2}},
       0.5f,
       {1},
       {0},
       {"[BalancingScoreCalculator._CalcScoreLinkedObject] 가까운 거리의 연결된 오브젝트를 찾을 수 없습니다. id: 1"}},
  };
  return cases;
}

class ScoreCalculatorTest : public ObjectsTest {
 protected:
  // Builds an object from a small template in which _mainBasicModel refers to the child with id
  // "m". The pose is set after instantiation and through the main model, because that is the pose
  // the score reads. Callers wrap the returned pointer in a Ref by putting it in an ObjectList.
  BalancingObject* Object(int id, Vec3 position, float rotationZ) {
    Template t(nlohmann::json{{"name", "Obj"},
                              {"components", {{{"type", "BalancingObject"}, {"_id", id}, {"_mainBasicModel", "m"}}}},
                              {"children", {{{"name", "Models"}, {"children", {{{"name", "Main"}, {"id", "m"}}}}}}}},
               "obj.json");
    auto* o = Instantiate(t, scene())->GetComponent<BalancingObject>();
    o->SetMainModelPosition(position);
    o->SetMainModelRotationZ(rotationZ);
    return o;
  }
};

// Runs each row twice on one calculator: the first pass checks score, marks and errors, the second
// that nothing left over from the first changes the result.
TEST_F(ScoreCalculatorTest, ScoresEachCaseAsTheArithmeticSays) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    BalancingScoreCalculator::ObjectList objects;
    // All objects must exist before the answers are built, since linkedRef indexes into this list.
    for (const Obj& o : c.objects) objects.emplace_back(Object(o.id, o.position, o.rotationZ));
    BalancingScoreCalculator::AnswerList answers;
    for (const Ans& a : c.answers) {
      BalancingStageAnswer answer;
      answer.AnswerIndex = a.index;
      answer.BalancingObjectId = a.id;
      answer.AnswerRotationZ = a.rotationZ;
      answer.LinkedBalancingObjectId = a.linkedId;
      if (a.linkedRef >= 0) answer.LinkedBalancingObject = objects[static_cast<size_t>(a.linkedRef)];
      answer.AngleNormalForLInkedObject = a.normal;
      answer.LengthForLinkedObject = a.length;
      answers.push_back(answer);
    }
    BalancingScoreCalculator calc;
    // The calculator keeps using these two lists after Init, so they are declared before it and
    // must outlive it.
    ASSERT_TRUE(calc.Init(&objects, &answers));
    // Drops whatever building and Init logged, so that the comparison below sees only the lines
    // from scoring.
    log.Clear();
    EXPECT_NEAR(calc.GetScoreNormal(), c.score, 1e-5f);
    EXPECT_EQ(log.Errors(), c.errors);
    for (size_t i = 0; i < objects.size(); ++i) {
      EXPECT_NEAR(objects[i]->LastScore(), c.lastScores[i], 1e-5f) << "object " << i;
      EXPECT_EQ(objects[i]->LastAnswerIndex(), c.lastIndices[i]) << "object " << i;
    }
    // The same arrangement scores the same again: claims are cleared before each round,
    // and a score that logs logs again.
    EXPECT_NEAR(calc.GetScoreNormal(), c.score, 1e-5f);
    // The log is not cleared between the two scorings, so the expected lines are the case's errors
    // twice over, in the same order.
    std::vector<std::string> twice = c.errors;
    twice.insert(twice.end(), c.errors.begin(), c.errors.end());
    EXPECT_EQ(log.Errors(), twice);
  }
}

// Frame after frame the gauge asks again; whatever changed or not, each score is the one a
// calculator primed afresh gives, bit for bit, with the same claims on the objects.
TEST_F(ScoreCalculatorTest, EachScoreIsWhatAFreshCalculatorGivesForTheArrangementAsItStands) {
  // Two objects of id 1 compete for the first answer, which wants 35 degrees and an object of id 2
  // one unit along x. The one at x = 1 wins with 0.866667 for its 5 degrees off plus a full link,
  // 1.866667 in all; the other gets 0.563636 + 0.5 and is left for the second answer.
  BalancingScoreCalculator::ObjectList objects{Object(1, {0, 0, 0}, 10), Object(1, {1, 0, 0}, 40),
                                               Object(2, {2, 0, 0}, 0)};
  BalancingScoreCalculator::AnswerList answers(3);
  answers[0] = {};
  answers[0].AnswerIndex = 0;
  answers[0].BalancingObjectId = 1;
  answers[0].AnswerRotationZ = 35;
  answers[0].LinkedBalancingObjectId = 2;
  answers[0].AngleNormalForLInkedObject = {1, 0, 0};
  answers[0].LengthForLinkedObject = 1;
  answers[1].AnswerIndex = 1;
  answers[1].BalancingObjectId = 1;
  answers[1].AnswerRotationZ = 5;
  answers[2].AnswerIndex = 2;
  answers[2].BalancingObjectId = 2;
  // This one calculator lives through all the steps, so anything it carries over from an earlier
  // score is put to the test by the changes that follow.
  BalancingScoreCalculator calc;
  ASSERT_TRUE(calc.Init(&objects, &answers));
  struct Step {
    const char* name;
    std::function<void()> change;
  };
  // The steps build on each other and are not undone. Unchanged steps sit between the changes so
  // that repeated scores are checked as well as updated ones. After the turn to 36 degrees the
  // first object wins on rotation, 0.973333 against 0.866667, but its link is worth only 0.5
  // against 1, so the claim stays where it was.
  const std::vector<Step> steps = {
      {"nothing changed", [] {}},
      {"nothing changed again", [] {}},
      {"a hair along x", [&] { objects[1]->SetMainModelPosition({std::nextafter(1.0f, 2.0f), 0, 0}); }},
      {"still", [] {}},
      {"the other turned past it", [&] { objects[0]->SetMainModelRotationZ(36); }},
      {"an answer renumbered", [&] { answers[1].AnswerIndex = 7; }},
      {"still, renumbered", [] {}},
      {"the linked one moved off", [&] { objects[2]->SetMainModelPosition({2.5f, 0.5f, 0}); }},
      {"an answer turned", [&] { answers[2].AnswerRotationZ = 30; }},
      {"still at the end", [] {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    const float score = calc.GetScoreNormal();
    // Copy the marks before the fresh calculator runs: it scores the same objects and overwrites
    // them, and comparing afterwards would only compare the fresh result with itself.
    std::vector<std::tuple<bool, float, int>> claims;
    for (const auto& o : objects) claims.emplace_back(o->IsCheckedAnswer(), o->LastScore(), o->LastAnswerIndex());
    BalancingScoreCalculator fresh;
    ASSERT_TRUE(fresh.Init(&objects, &answers));
    // Comparing bits is stricter than comparing floats, which would let 0 and -0 pass as equal.
    EXPECT_EQ(std::bit_cast<uint32_t>(score), std::bit_cast<uint32_t>(fresh.GetScoreNormal()));
    for (size_t i = 0; i < objects.size(); ++i)
      EXPECT_EQ(claims[i], std::make_tuple(objects[i]->IsCheckedAnswer(), objects[i]->LastScore(),
                                           objects[i]->LastAnswerIndex()))
          << "object " << i;
  }
  EXPECT_TRUE(log.Errors().empty());
}

// The score as first written: every answer weighs every unclaimed object of its id, and each
// weighing searches the linked id's objects for the nearest. Slow, but plainly the rule; the
// calculator must give the same numbers bit for bit, claim the same objects and log the same.
struct Reference {
  float t, m, dd, s;  // the calculator's tolerances
  // Two straight lines that meet at m when the difference equals the tolerance. From 0 to t
  // degrees the score falls from 1 to m, and from t to 180 it falls from m to 0. With the
  // defaults, 7.5 degrees off gives 0.8 and 97.5 off gives 0.6 * (1 - 82.5 / 165) = 0.3.
  float Rotation(const BalancingStageAnswer& ans, const BalancingObject& o) const {
    const float a = Quarvendo::Util::CommonUtil::To360Angle(o.MainModelRotationZ());
    const float r = ans.AnswerRotationZ;
    // The shorter way round the circle. For 350 against 5 the plain difference is 345 and the way
    // across zero is 5 + 360 - 350 = 15, so 15 counts.
    const float d = std::min(std::fabs(r - a), std::min(r, a) + 360 - std::max(r, a));
    if (d <= t) return m + (1 - d / t) * (1 - m);
    return m * (1 - (d - t) / (180 - t));
  }
  // Worth 0 to 1, half for the direction to the nearest object of the linked id and half for the
  // distance to it. Objects already claimed by other answers are still candidates, since claims
  // are not consulted here.
  float Linked(const BalancingStageAnswer& ans, const BalancingObject& o,
               const BalancingScoreCalculator::ObjectList& objects) const {
    if (ans.LinkedBalancingObjectId == -1) return 0;
    const Vec3 own = o.MainModelPosition();
    const BalancingObject* nearest = nullptr;
    float nearestSqr = 0;
    Vec3 nearestPos;
    for (const auto& ref : objects) {
      const BalancingObject* other = ref.Get();
      // The object itself is skipped because an answer may link to its own id; otherwise it would
      // be its own nearest at distance 0.
      if (!other || other == &o || other->Id() != ans.LinkedBalancingObjectId) continue;
      const Vec3 p = other->MainModelPosition();
      const float sqr = (p - own).SqrLength();
      // Strictly less, so of equally near objects the earlier in the list is kept. The choice
      // matters even at equal distance, because the direction to each may differ.
      if (!nearest || sqr < nearestSqr) {
        nearest = other;
        nearestSqr = sqr;
        nearestPos = p;
      }
    }
    if (!nearest) return 0;
    // Points from the scored object to the linked one, the same sense as the answer's normal.
    // Reversing it would turn a perfect direction into the worst.
    const Vec3 v = nearestPos - own;
    const float length = v.Length();
    // Adding 1 moves the cosine from -1..1 to 0..2, the scale on which the threshold dd is given.
    const float dot = Vec3::Dot(v.Normalized(), ans.AngleNormalForLInkedObject) + 1;
    // Again two lines meeting at m, here at the threshold. At right angles dot is 1, below 1.408,
    // so q = 1 / 1.408082 * 0.6 = 0.426111; at 20 degrees off dot is 1.939693 and q = 0.959246.
    const float q = dd <= dot ? m + (dot - dd) / (2 - dd) * (1 - m) : dot / dd * m;
    const float a = ans.LengthForLinkedObject;
    float distance = 0;
    // Being nearer than the answer's length costs nothing; only the excess beyond it is marked
    // down.
    if (length <= a) {
      distance = 0.5f;
    } else {
      // With the defaults an excess of 0.025 gives 0.4 and one of 0.525 gives 0.3 * (1 - 0.475 /
      // 0.95) = 0.15. From an excess of 1 on, the distance half stays 0 and only the direction
      // counts.
      const float e = length - a;
      if (e <= s) distance = 0.5f * (m + (1 - e / s) * (1 - m));
      else if (e < 1) distance = 0.5f * m * (1 - (e - s) / (1 - s));
    }
    return q * 0.5f + distance;
  }
  // The sum of the claimed scores; each object's claim (answer index, score) or none.
  float Score(const BalancingScoreCalculator::ObjectList& objects, const BalancingScoreCalculator::AnswerList& answers,
              std::vector<std::pair<int, float>>& claims) const {
    claims.assign(objects.size(), {-1, 0});
    float sum = 0;
    for (const BalancingStageAnswer& ans : answers) {
      // Starting at 0 with a strict comparison means that an object scoring 0 is not claimed, and
      // that a tie goes to the earlier object.
      float best = 0;
      int chosen = -1;
      for (size_t i = 0; i < objects.size(); ++i) {
        const BalancingObject* o = objects[i].Get();
        // A first value of -1 marks a free object, so this only works while no answer has -1 as
        // its AnswerIndex.
        if (!o || o->Id() != ans.BalancingObjectId || claims[i].first != -1) continue;
        const float sc = Rotation(ans, *o) + Linked(ans, *o, objects);
        if (sc > best) {
          best = sc;
          chosen = static_cast<int>(i);
        }
      }
      if (chosen < 0) continue;
      claims[static_cast<size_t>(chosen)] = {ans.AnswerIndex, best};
      // Added in answer order. Float addition depends on order, and the test compares the result
      // exactly.
      sum += best;
    }
    return sum;
  }
};

// Arrangements on a coarse grid, with few angles and answers repeated, so that distances and
// scores tie often; groups big enough for the nearest to be swept for; some objects gone.
TEST_F(ScoreCalculatorTest, ManyObjectsScoreAsEveryObjectWeighedAgainstEveryOther) {
  // The size and makeup of one generated arrangement; each is run with four seeds.
  struct Shape {
    const char* name;
    int objects, ids;
    bool layered;  // copies of one arrangement along Z, as a stage repeated in layers
    int gone;      // objects destroyed after Init
  };
  const Shape shapes[] = {
      {"a few of one id", 5, 1, false, 0},        {"twelve of each of two ids", 24, 2, false, 0},
      {"forty of three ids, some gone", 120, 3, false, 9}, {"layers of seven", 70, 4, true, 0},
      {"layers of seven, a layer gone", 63, 4, true, 7},
  };
  // Chosen to hit the edges of the rotation rule: 15 against 0 lies exactly on the default
  // tolerance, 180 against 0 scores nothing, and 350 needs the way across zero.
  const float angles[] = {0, 5, 10, 15, 90, 175, 180, 350};
  const Vec3 normals[] = {{1, 0, 0}, {0, -1, 0}, {0.7604f, -0.6495f, 0}, {0, 0, 1}};
  for (const Shape& shape : shapes) {
    for (uint32_t seed = 1; seed <= 4; ++seed) {
      SCOPED_TRACE(fmt::format("{}, seed {}", shape.name, seed));
      // The standard fixes the output of mt19937 for a given seed, and pick uses a plain remainder
      // instead of a library distribution, whose results may differ between implementations. A
      // failing seed can thus be repeated.
      std::mt19937 rng(seed);
      auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
      BalancingScoreCalculator::ObjectList objects;
      BalancingScoreCalculator::AnswerList answers;
      // Drawn for every shape, though only layered ones use it. Skipping it for the others would
      // shift the random sequence and change their arrangements.
      std::vector<Obj> layer;
      for (int i = 0; i < 7; ++i)
        layer.push_back({1 + pick(shape.ids), {0.5f * static_cast<float>(pick(6)), 0.5f * static_cast<float>(pick(6)), 0},
                         angles[pick(8)]});
      for (int i = 0; i < shape.objects; ++i) {
        Obj o = shape.layered ? layer[static_cast<size_t>(i % 7)]
                              : Obj{1 + pick(shape.ids),
                                    {0.5f * static_cast<float>(pick(8)), 0.5f * static_cast<float>(pick(8)),
                                     0.5f * static_cast<float>(pick(3))},
                                    angles[pick(8)]};
        // Object 15, for example, copies layer entry 15 % 7 = 1 and sits in layer 15 / 7 = 2, at z
        // = 4.
        if (shape.layered) o.position.z = 2.0f * static_cast<float>(i / 7);
        objects.emplace_back(Object(o.id, o.position, o.rotationZ));
      }
      // A handful of distinct answers, each repeated: alike answers share a ranking. Their ids
      // are ids of the arrangement (the error lines of missing ones are the table's).
      auto someId = [&] { return objects[static_cast<size_t>(pick(shape.objects))]->Id(); };
      std::vector<BalancingStageAnswer> kinds;
      for (int k = 0; k < 5; ++k) {
        BalancingStageAnswer a;
        a.BalancingObjectId = someId();
        a.AnswerRotationZ = angles[pick(8)];
        // About two kinds in three get a link. The linked reference is left unset, so these links
        // raise the sum but not the divisor, and scores above 1 are possible.
        if (pick(3) != 0) {
          a.LinkedBalancingObjectId = someId();
          a.AngleNormalForLInkedObject = normals[pick(4)];
          a.LengthForLinkedObject = 0.5f * static_cast<float>(pick(4));
        }
        kinds.push_back(a);
      }
      for (int i = 0; i < shape.objects; ++i) {
        BalancingStageAnswer a = kinds[static_cast<size_t>(pick(5))];
        // Repeated answers differ only in this index, which lets the checks below tell which of
        // them claimed an object.
        a.AnswerIndex = i;
        answers.push_back(a);
      }
      BalancingScoreCalculator calc;
      ASSERT_TRUE(calc.Init(&objects, &answers));
      // The tolerances come from the calculator itself, so this test checks how they are applied,
      // not their values. The order must match the fields t, m, dd, s.
      const Reference ref{calc.SuccessAngleZ(), calc.MinScore(), calc.SuccessDotValue(), calc.SuccessDistance()};
      for (int g = 0; g < shape.gone; ++g) {
        // For layers the last seven indices go, 62 down to 56 of 63, which is one whole layer.
        // Otherwise the picks are random and may repeat, so fewer than shape.gone objects may
        // disappear.
        const size_t at = shape.layered ? objects.size() - 1 - static_cast<size_t>(g) : static_cast<size_t>(pick(shape.objects));
        if (objects[at]) scene().Destroy(&objects[at]->GetObject());
      }
      engine.Tick(kFrame);
      // Two rounds, the second after some objects moved and turned.
      for (int round = 0; round < 2; ++round) {
        std::vector<std::pair<int, float>> claims;
        // The divisor is the calculator's own as well; the independent part of the expected value
        // is the sum of the claims.
        const float expected = ref.Score(objects, answers, claims) / calc.TotalScore();
        log.Clear();
        EXPECT_EQ(calc.GetScoreNormal(), expected) << "round " << round;
        EXPECT_TRUE(log.Errors().empty());
        for (size_t i = 0; i < objects.size(); ++i) {
          // Destroyed objects cannot be read, and unclaimed ones keep the marks of an earlier
          // round, so neither has an expected value here.
          if (!objects[i] || claims[i].first == -1) continue;
          EXPECT_EQ(objects[i]->LastAnswerIndex(), claims[i].first) << "object " << i << ", round " << round;
          EXPECT_EQ(objects[i]->LastScore(), claims[i].second) << "object " << i << ", round " << round;
        }
        for (int k = 0; k < shape.objects / 3; ++k)
          if (BalancingObject* o = objects[static_cast<size_t>(pick(shape.objects))].Get()) {
            // Moves are whole grid steps of 0.5, so distances can go on tying in the second round.
            o->SetMainModelPosition(o->MainModelPosition() + Vec3{0.5f * static_cast<float>(pick(3) - 1), 0.5f, 0});
            o->SetMainModelRotationZ(angles[pick(8)]);
          }
      }
    }
  }
}

// Only one of the three answers gets a linked reference, and its link id is left alone: the
// divisor follows the reference, giving 2 + 1 = 3.
TEST_F(ScoreCalculatorTest, InitTakesTheTolerancesFromTheSettingsAndTheRadiansAsTheyAre) {
  BalancingScoreCalculator::ObjectList objects{Object(1, {}, 0), Object(2, {}, 0)};
  BalancingScoreCalculator::AnswerList answers(3);
  answers[1].LinkedBalancingObject = objects[0];
  BalancingScoreCalculator calc;
  ASSERT_TRUE(calc.Init(&objects, &answers));
  EXPECT_FLOAT_EQ(calc.SuccessAngleZ(), 15);
  EXPECT_NEAR(calc.SuccessDotValue(), 1.408082f, 1e-5f) << "1 + cos(20) with 20 in radians";
  EXPECT_FLOAT_EQ(calc.SuccessDistance(), 0.05f);
  EXPECT_FLOAT_EQ(calc.MinScore(), 0.6f);
  EXPECT_FLOAT_EQ(calc.TotalScore(), 3) << "two objects and one linked answer";
}

// Covers a calculator that was never initialised and one whose Init failed on a null or an empty
// list. Both must answer 0 and stay usable.
TEST_F(ScoreCalculatorTest, WithoutObjectsOrAnswersNothingIsPrimedAndTheScoreIsZero) {
  BalancingScoreCalculator never;
  EXPECT_EQ(never.GetScoreNormal(), 0);
  BalancingScoreCalculator::ObjectList none, some{Object(1, {}, 0)};
  BalancingScoreCalculator::AnswerList noAnswers, answers(1);
  struct Row {
    const BalancingScoreCalculator::ObjectList* objects;
    const BalancingScoreCalculator::AnswerList* answers;
    const char* error;
  } rows[] = {{nullptr, &answers, "[BalancingScoreCalculator.Init] 오브젝트가 없습니다."},
              {&none, &answers, "[BalancingScoreCalculator.Init] 오브젝트가 없습니다."},
              {&some, nullptr, "[BalancingScoreCalculator.Init] 정답 정보가 없습니다."},
              {&some, &noAnswers, "[BalancingScoreCalculator.Init] 정답 정보가 없습니다."}};
  for (const Row& r : rows) {
    log.Clear();
    BalancingScoreCalculator calc;
    EXPECT_FALSE(calc.Init(r.objects, r.answers));
    EXPECT_EQ(log.Errors(), std::vector<std::string>{r.error});
    EXPECT_EQ(calc.GetScoreNormal(), 0);
  }
}

// Init runs once. The later changes to the answer and the object must reach the next score without
// another Init.
TEST_F(ScoreCalculatorTest, UnclaimedObjectsKeepTheirLastScoreAndTheListsAreReadLive) {
  BalancingScoreCalculator::ObjectList objects{Object(1, {}, 0)};
  BalancingScoreCalculator::AnswerList answers(1);
  answers[0].AnswerIndex = 4;
  answers[0].BalancingObjectId = 1;
  BalancingScoreCalculator calc;
  ASSERT_TRUE(calc.Init(&objects, &answers));
  EXPECT_FLOAT_EQ(calc.GetScoreNormal(), 1);
  answers[0].AnswerRotationZ = 180;  // the stage's own list, held by reference: now nothing fits
  EXPECT_FLOAT_EQ(calc.GetScoreNormal(), 0);
  EXPECT_FLOAT_EQ(objects[0]->LastScore(), 1) << "unclaimed: the last match stays";
  EXPECT_EQ(objects[0]->LastAnswerIndex(), 4);
  // The answer still stands at 180, so the object is now 90 degrees off, 75 beyond the tolerance
  // out of the 165 that remain. That scores about 0.327, and the object can be claimed again.
  objects[0]->SetMainModelRotationZ(90);
  EXPECT_NEAR(calc.GetScoreNormal(), 0.6f * (1 - 75.0f / 165), 1e-5f);
}

}  // namespace
}  // namespace objects_test
