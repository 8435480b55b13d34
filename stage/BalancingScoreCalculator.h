#pragma once
// How close the arrangement of a stage's objects is to its authored answers, as one number:
// 1 for a perfect match, falling towards 0. Objects are matched to answers by id: each
// answer, in list order, claims the best-fitting object of its id that no earlier answer
// claimed (the earliest of the id's objects on a tie). The grouping by id is built once in
// Init; GetScoreNormal, read every frame for the gauge, allocates nothing once its buffers
// have their size, unless it logs an error. A score whose answers, objects, places and
// angles are those of the last one, which logged nothing, is the last one.
//
// The cost grows like the work: each object's position and Z angle are read once per score,
// the nearest object of a linked id is found once per object and linked id (a sweep along
// the widest axis of that id's objects), and answers that are alike (same id, angle and
// link) share one ranking of their id's objects, walked past the claimed ones. A stage of N
// objects with a bounded number of distinct answers scores in N log N.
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
  // An object of the grouping, read once per score (`object` null when it is gone). Its
  // place in the grouping is its place in its group, which breaks ties.
  struct Member {
    BalancingObject* object;
    platform::Vec3 position;
    float angle;  // 0..360
  };
  struct Group {
    int32_t id = 0;
    int begin = 0, end = 0;  // its members in _refs and _members
    int live = 0;            // members not gone
    int axis = 0;            // the widest, for the sweep
    bool sweep = false;      // false: the nearest is searched over every member
    bool sorted = false;     // _byAxis[begin, begin + live) holds the live members along axis
  };
  // From one member to the nearest member of a linked group.
  struct Near {
    platform::Vec3 normal;
    float length;
    bool found;
  };
  struct Link {
    int group = 0, linked = 0;
    int begin = 0;  // per member of `group`, in _nearest
    uint32_t at = 0;
    bool complete = false;  // every live member has a nearest
  };
  struct Ranked {
    float key;  // the score, NaN as -inf
    float score;
    int member;  // index into _members
  };
  // Answers that score every object alike.
  struct AnswerClass {
    int32_t id = 0;
    int group = -1;  // -1: no object of the answer's id
    int link = -1;   // index into _links; -1 no link; -2 no object of the linked id
    float rotation = 0;
    int32_t linkedId = -1;
    platform::Vec3 normal{};
    float length = 0;
    int begin = 0, size = 0, next = 0;  // its ranking in _ranking
    uint32_t at = 0;
    bool naive = false;  // scored answer by answer, as the error lines need
  };

  float CalcScore(const BalancingStageAnswer& answer, AnswerClass& cls);
  // Answer by answer over the group, logging what is missing.
  float CalcScoreNaive(const BalancingStageAnswer& answer, const Group& group);
  float _CalcScore(const BalancingStageAnswer& answer, const BalancingObject& object) const;
  float _CalcScoreRotationZ(const BalancingStageAnswer& answer, const BalancingObject& object) const;
  float _CalcScoreLinkedObject(const BalancingStageAnswer& answer, const BalancingObject& object) const;
  float RotationScore(float answerAngle, float objectAngle) const;
  float LinkScore(platform::Vec3 answerNormal, float answerLength, float length, platform::Vec3 normal) const;

  bool ClassifyAnswers();
  bool SameAsLast() const;
  void Remember(float sum);
  void Gather();
  Link& Linked(int link);
  void SortAlongAxis(Group& group);
  void Rank(AnswerClass& cls);
  Near FindNearest(const Group& linked, int from) const;

  const ObjectList* _objects = nullptr;
  const AnswerList* _answers = nullptr;
  std::unordered_map<int32_t, int> _groupOf;  // id → index into _groups
  std::vector<Group> _groups;
  std::vector<platform::Ref<BalancingObject>> _refs;  // the objects, group after group
  std::vector<Member> _members;                       // as _refs, read this score
  std::vector<int> _byAxis;                           // as _refs, for the sweeps
  std::vector<Link> _links;
  std::vector<Near> _nearest;
  std::vector<AnswerClass> _classes;
  std::vector<Ranked> _ranking;
  std::vector<int> _classOf;  // per answer
  uint32_t _round = 0;
  // The last score, what it was made from, and whether it logged nothing (_quiet: this one).
  bool _quiet = true;
  bool _lastQuiet = false;
  float _lastSum = 0;
  std::vector<BalancingObject*> _lastObjects;
  std::vector<Member> _lastMembers;
  std::vector<int32_t> _lastAnswerIndices;
  float _successAngleZ = 0;
  float _successDotValue = 0;
  float _successDistance = 0;
  float _minScore = 0;
  float _totalScore = 0;
};
