#pragma once
// The checks of one puzzle piece against the pose it had when the answer was recorded:
// its Z angle always, its Y angle when the piece uses it, and the offset to its support
// fixture when it has one. Each check scores 0..1; a check is correct from Star1Percent
// on. The score functions are pure so their arithmetic can be checked on its own.
#include <optional>

#include "platform/math/Vec.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneNode.h"
#include "puzzle/Puzzle.h"

namespace PuzzleScore {
// The distance in degrees along the shorter arc between two angles in [0, 360].
float AngularDistance(float answer, float current);
// 1 at d = 0, m at d = tolerance, 0 at d = 180, linear in between.
float Angle(float d, float tolerance, float m);
// The direction half's q: m + (dot - D) / (2 - D) (1 - m) from the threshold D on, below
// it dot / D m. dot = n · answerNormal + 1, in 0..2.
float Direction(float dot, float threshold, float m);
// The distance half (0..0.5) for a current length L against the answer's length A.
float DistanceHalf(float length, float answerLength, float successDistance, float m);
// 1 + cos(degreesSetting), the setting handed to the cosine as it is.
float DirectionThreshold(float degreesSetting);
}  // namespace PuzzleScore

// Z (the body node) or Y (the model node): the same check on a different Euler component.
class PuzzleAnswerData_Angle {
 public:
  enum class Axis { Y, Z };
  explicit PuzzleAnswerData_Angle(Axis axis) : _axis(axis) {}
  void Init(platform::SceneNode* tf);
  // Evaluates, refreshing IsItCorrect. 0 (and not correct) once the node is gone.
  float Score();
  bool IsItCorrect() const { return _isItCorrect; }

 private:
  float Read() const;

  Axis _axis;
  platform::Ref<platform::SceneObject> _tf;
  float _answerAngle = 0;
  float _successAngle = 0;
  float _minScore = 0;
  bool _isItCorrect = false;
};

class PuzzleAnswerData_AngleY : public PuzzleAnswerData_Angle {
 public:
  PuzzleAnswerData_AngleY() : PuzzleAnswerData_Angle(Axis::Y) {}
};

class PuzzleAnswerData_AngleZ : public PuzzleAnswerData_Angle {
 public:
  PuzzleAnswerData_AngleZ() : PuzzleAnswerData_Angle(Axis::Z) {}
};

class PuzzleAnswerData_SupportFixture {
 public:
  void Init(::Stuff* self, ::Stuff* target);
  float Score();
  bool IsItCorrect() const { return _isItCorrect; }

 private:
  platform::Ref<::Stuff> _self;
  platform::Ref<::Stuff> _target;
  platform::Vec3 _answer{};
  platform::Vec3 _answerNormal{};
  float _answerLen = 0;
  float _successDotValue = 0;
  float _minScore = 0;
  float _successDistance = 0;
  bool _isItCorrect = false;
};

class PuzzleAnswerData {
 public:
  void Init(const PuzzlePiece& puzzlePiece);
  const PuzzlePiece& GetPuzzlePiece() const { return _puzzlePiece; }
  // The number of checks: 1, 2 or 3.
  float TotalScore() const { return _totalScore; }
  // The sum of the checks' scores (support fixture, Y, Z), each refreshing its flag.
  float CurrentScore();
  // Reads the flags of the last evaluation and logs them as it goes.
  bool IsItCorrect() const;

 private:
  std::optional<PuzzleAnswerData_SupportFixture> _supportFixtureData;
  std::optional<PuzzleAnswerData_AngleY> _angleY;
  std::optional<PuzzleAnswerData_AngleZ> _angleZ;
  PuzzlePiece _puzzlePiece;
  float _totalScore = 0;
};
