/*
 * Scores one puzzle piece against the pose recorded at Init, through up to three checks: the
 * offset to its supporting piece, the Y angle and the Z angle. Init reads the answer and the
 * tolerances once; scoring then reads the live pose, maps its error to a value where the minimum
 * score marks the edge of the tolerance, and stores a correct flag in each check. IsItCorrect only
 * reads those flags, so CurrentScore must run first whenever the piece has moved.
 */
#include "puzzle/PuzzleAnswerData.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/core/Log.h"
#include "stage/PuzzleSettings.h"
#include "util/CommonUtil.h"
#include "util/NumberText.h"

using Quarvendo::Util::CommonUtil;
using Quarvendo::Util::FloatText;

namespace PuzzleScore {

// Takes the shorter way round, for two angles within the same 0 to 360 turn: for 350 and 10 the
// plain difference is 340, the way through zero is 10 + 360 - 350 = 20, and 20 is returned.
float AngularDistance(float answer, float current) {
  float lo = std::min(answer, current), hi = std::max(answer, current);
  return std::min(std::fabs(answer - current), lo + 360 - hi);
}

// Two straight slopes meet at the tolerance with the value m. With tolerance 10 and m 0.6, an
// error of 0 gives 1, 5 gives 0.8, 10 gives 0.6, 95 gives 0.3 and 180 gives 0.
float Angle(float d, float tolerance, float m) {
  if (d <= tolerance) return m + (1 - d / tolerance) * (1 - m);
  return m * (1 - (d - tolerance) / (180 - tolerance));
}

// Here dot is the cosine plus 1, so it runs from 0 (opposite) to 2 (same direction). With
// threshold 1.8 and m 0.6, 1.9 gives 0.8 and 0.9 gives 0.3.
float Direction(float dot, float threshold, float m) {
  if (threshold <= dot) return m + (dot - threshold) / (2 - threshold) * (1 - m);
  return dot / threshold * m;
}

// Worth at most 0.5, the other half being the direction. Only length beyond the answer costs
// points: with success distance 0.2 and m 0.6, an excess of 0.1 gives 0.4, 0.6 gives 0.15, and 1
// or more gives 0.
float DistanceHalf(float length, float answerLength, float successDistance, float m) {
  if (length <= answerLength) return 0.5f;
  float e = length - answerLength;
  if (e <= successDistance) return 0.5f * (m + (1 - e / successDistance) * (1 - m));
  if (e < 1) return 0.5f * m * (1 - (e - successDistance) / (1 - successDistance));
  return 0;
}

float DirectionThreshold(float degreesSetting) { return 1 + std::cos(degreesSetting); }

}  // namespace PuzzleScore

namespace {

// The settings' values, or the defaults of a new asset when the settings do not load
// (their error line has been logged by then).
const PuzzleSettings& Settings() {
  static const PuzzleSettings defaults;
  auto s = PuzzleSettings::Get();
  return s ? *s : defaults;
}

// A piece is measured at its physics body's node when it has one, otherwise at its own; null comes
// back only for a null piece.
platform::SceneNode* BodyNode(const ::Stuff* s) {
  if (!s) return nullptr;
  platform::PhysicsBody* body = s->RigidBody();
  return body ? &body->Node() : &s->Node();
}

std::string VecText(platform::Vec3 v) {
  return fmt::format("({}, {}, {})", FloatText(v.x), FloatText(v.y), FloatText(v.z));
}

}  // namespace

// --- angle checks ---

void PuzzleAnswerData_Angle::Init(platform::SceneNode* tf) {
  // Read goes through _tf, so this has to be set before the answer angle is taken.
  _tf = tf ? &tf->Object() : nullptr;
  _answerAngle = CommonUtil::To360Angle(Read());
  const PuzzleSettings& s = Settings();
  _successAngle = _axis == Axis::Y ? s.SuccessAngleY() : s.SuccessAngleZ();
  _minScore = s.Star1Percent();
}

float PuzzleAnswerData_Angle::Read() const {
  platform::SceneObject* o = _tf.Get();
  if (!o) return 0;
  platform::Vec3 e = o->Node().EulerAngles();
  return _axis == Axis::Y ? e.y : e.z;
}

float PuzzleAnswerData_Angle::Score() {
  if (!_tf) {
    _isItCorrect = false;
    return 0;
  }
  float d = PuzzleScore::AngularDistance(_answerAngle, CommonUtil::To360Angle(Read()));
  float score = PuzzleScore::Angle(d, _successAngle, _minScore);
  // Angle falls below _minScore only past the tolerance, so with a positive minimum this is the
  // same as being within _successAngle.
  _isItCorrect = _minScore <= score;
  return score;
}

// --- support fixture ---

void PuzzleAnswerData_SupportFixture::Init(::Stuff* self, ::Stuff* target) {
  _self = self;
  _target = target;
  platform::SceneNode* a = BodyNode(self);
  platform::SceneNode* b = BodyNode(target);
  // The offset runs from the piece to its support, and Score must subtract in the same order for
  // the directions to compare.
  _answer = (a && b) ? b->Position() - a->Position() : platform::Vec3{};
  _answerLen = _answer.Length();
  _answerNormal = _answer.Normalized();
  platform::Log::Info(fmt::format("[{} -> {}] _answer: {},  dist: {}", self ? self->Id() : 0,
                                  target ? target->Id() : 0, VecText(_answer), FloatText(_answerLen)));
  const PuzzleSettings& s = Settings();
  _successDotValue = PuzzleScore::DirectionThreshold(s.SuccessSupportFixtureDegrees());
  _minScore = s.Star1Percent();
  _successDistance = s.SuccessSupportFixtureDistance();
}

float PuzzleAnswerData_SupportFixture::Score() {
  platform::SceneNode* a = BodyNode(_self.Get());
  platform::SceneNode* b = BodyNode(_target.Get());
  if (!a || !b) {
    _isItCorrect = false;
    return 0;
  }
  platform::Vec3 v = b->Position() - a->Position();
  float dot = platform::Vec3::Dot(v.Normalized(), _answerNormal) + 1;
  float direction = 0.5f * PuzzleScore::Direction(dot, _successDotValue, _minScore);
  float distance = PuzzleScore::DistanceHalf(v.Length(), _answerLen, _successDistance, _minScore);
  float score = 0 + direction + distance;
  // The halves are judged by their sum, so one can make up for the other: with a minimum of 0.6, a
  // perfect direction (0.5) passes with a distance half of only 0.1.
  _isItCorrect = _minScore <= score;
  return score;
}

// --- one piece ---

void PuzzleAnswerData::Init(const PuzzlePiece& puzzlePiece) {
  _puzzlePiece = puzzlePiece;
  // Grows by 1 for each check the piece uses, each being worth at most 1: a plain piece ends at 1,
  // one with a support and a Y angle at 3.
  _totalScore = 0;
  ::Stuff* stuff = puzzlePiece.Stuff.Get();
  if (puzzlePiece.SupportFixture) {
    _supportFixtureData.emplace();
    _supportFixtureData->Init(stuff, puzzlePiece.SupportFixture.Get());
    _totalScore += 1;
  }
  if (puzzlePiece.UseRotationY) {
    _angleY.emplace();
    // The Y angle is read from the piece's model, while the Z angle below is read from the body's
    // node.
    platform::SceneObject* model = stuff ? stuff->Model() : nullptr;
    _angleY->Init(model ? &model->Node() : nullptr);
    _totalScore += 1;
  }
  _angleZ.emplace();
  _angleZ->Init(BodyNode(stuff));
  _totalScore += 1;
}

float PuzzleAnswerData::CurrentScore() {
  float sum = 0;
  if (_supportFixtureData) sum += _supportFixtureData->Score();
  if (_angleY) sum += _angleY->Score();
  if (_angleZ) sum += _angleZ->Score();
  return sum;
}

// Stops at the first failed check, so later ones are not logged. A check the piece does not use
// counts as passed and still logs its SUCCESS line.
bool PuzzleAnswerData::IsItCorrect() const {
  int id = _puzzlePiece.Stuff ? _puzzlePiece.Stuff->Id() : 0;
  if (_supportFixtureData && !_supportFixtureData->IsItCorrect()) {
    platform::Log::Infof("    <color=#ff0000>[{}] SupportFixture Fail</color>", id);
    return false;
  }
  platform::Log::Infof("    [{}] SupportFixture SUCCESS", id);
  if (_angleY && !_angleY->IsItCorrect()) {
    platform::Log::Infof("    <color=#ff0000>[{}] Angle Y Fail</color>", id);
    return false;
  }
  platform::Log::Infof("    [{}] Angle Y SUCCESS", id);
  if (_angleZ && !_angleZ->IsItCorrect()) {
    platform::Log::Infof("    <color=#ff0000>[{}] Angle Z Fail</color>", id);
    return false;
  }
  platform::Log::Infof("    [{}] Angle Z SUCCESS", id);
  return true;
}
