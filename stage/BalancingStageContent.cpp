// What --validate-content checks of a stage template beyond its fields one by one: the
// faults that leave a stage unplayable or unscorable while every field loads.
#include <algorithm>
#include <cmath>
#include <regex>
#include <set>

#include <fmt/format.h>

#include "platform/resources/LoadContext.h"
#include "stage/BalancingStage.h"

namespace {

// The id in the file's name ".../Stage_NNN.json", or -1.
int IdOfFile(const std::string& file) {
  // Matches against the whole path, so the leading ".*" takes in the directories; at least three
  // digits are needed, so "Stage_7.json" gives -1 and "Stage_012.json" gives 12.
  static const std::regex kName(".*Stage_([0-9]{3,})\\.json");
  std::smatch m;
  // Nine digits at most keep std::stoi in range: 999999999 still fits a 32-bit int, while a longer
  // run of digits could make it throw.
  if (!std::regex_match(file, m, kName) || m[1].length() > 9) return -1;
  return std::stoi(m[1].str());
}

// Of any coordinate, angle or length of an answer.
constexpr float kMaxAnswerMagnitude = 10000;

}  // namespace

// Reports each fault through ctx.Error and carries on, so one run lists everything wrong with the
// stage. The first loop gathers the objects' ids and pointers, and the answers are then checked
// against both sets: a number must be a known id, and a reference must point at one of the stage's
// own objects.
void BalancingStage::CheckContent(platform::LoadContext& ctx) const {
  std::set<int> ids;
  std::set<const BalancingObject*> objects;
  for (size_t i = 0; i < _balancingObjects.size(); ++i) {
    const BalancingObject* o = _balancingObjects[i].Get();
    if (!o) {
      ctx.Error(fmt::format("_balancingObjects[{}]", i), "names no balancing object");
      continue;
    }
    ids.insert(o->Id());
    objects.insert(o);
  }
  if (_balancingObjects.empty()) ctx.Error("_balancingObjects", "a stage needs at least one balancing object");
  // Compares list sizes, so an empty entry in _balancingObjects still asks for a start point: 3
  // entries with 2 points is an error, while spare points pass.
  if (_startPoints.size() < _balancingObjects.size())
    ctx.Error("_startPoints", fmt::format("{} start point(s) for {} object(s): every object starts at its own",
                                          _startPoints.size(), _balancingObjects.size()));
  for (size_t i = 0; i < _startPoints.size(); ++i)
    if (!_startPoints[i]) ctx.Error(fmt::format("_startPoints[{}]", i), "names no object to start from");

  if (_answers.empty()) ctx.Error("_answers", "a stage needs at least one answer, or its score stays 0");
  auto known = [&](int id) { return ids.count(id) > 0; };
  for (size_t i = 0; i < _answers.size(); ++i) {
    const BalancingStageAnswer& a = _answers[i];
    const std::string at = fmt::format("_answers[{}]", i);
    if (!known(a.BalancingObjectId))
      ctx.Error(at + ".BalancingObjectId", fmt::format("no object of the stage has id {}", a.BalancingObjectId));
    // Membership is tested before the id, so an object from outside the list gets one error, not a
    // second one about its id.
    if (const BalancingObject* o = a.Balancingobject.Get()) {
      if (!objects.count(o)) ctx.Error(at + ".Balancingobject", "names an object that is not one of _balancingObjects");
      else if (o->Id() != a.BalancingObjectId)
        ctx.Error(at + ".Balancingobject", fmt::format("names an object of id {}, but BalancingObjectId is {}", o->Id(),
                                                       a.BalancingObjectId));
    } else {
      ctx.Error(at + ".Balancingobject", "names no object: the answer's arrangement cannot be measured");
    }
    // Measured arrangements lie within the stage; a number beyond that makes the score's
    // distances overflow (1e38 squared) rather than measure anything.
    auto sane = [](float v) { return std::isfinite(v) && std::fabs(v) <= kMaxAnswerMagnitude; };
    // The limit is inclusive and applies to both signs: 10000 and -10000 pass, 10000.5 does not,
    // and NaN or infinity fails at isfinite.
    if (!sane(a.AnswerPosition.x) || !sane(a.AnswerPosition.y) || !sane(a.AnswerPosition.z))
      ctx.Error(at + ".AnswerPosition", fmt::format("({}, {}, {}) is not a place within {} units", a.AnswerPosition.x,
                                                     a.AnswerPosition.y, a.AnswerPosition.z, kMaxAnswerMagnitude));
    if (!sane(a.AnswerRotationZ))
      ctx.Error(at + ".AnswerRotationZ", fmt::format("{} is not an angle within {} degrees", a.AnswerRotationZ,
                                                      kMaxAnswerMagnitude));
    // All seven link numbers share this one error, filed under the length whichever of them is at
    // fault. They are checked even when the answer has no link.
    if (!sane(a.LengthForLinkedObject) || !sane(a.AngleForLinkedObject.x) || !sane(a.AngleForLinkedObject.y) ||
        !sane(a.AngleForLinkedObject.z) || !sane(a.AngleNormalForLInkedObject.x) ||
        !sane(a.AngleNormalForLInkedObject.y) || !sane(a.AngleNormalForLInkedObject.z))
      ctx.Error(at + ".LengthForLinkedObject", fmt::format("the link's numbers must be finite and within {}",
                                                            kMaxAnswerMagnitude));
    const BalancingObject* linked = a.LinkedBalancingObject.Get();
    const bool linkedById = a.LinkedBalancingObjectId != -1;
    if (linkedById && !linked)
      ctx.Error(at + ".LinkedBalancingObject",
                fmt::format("LinkedBalancingObjectId is {}, but no linked object is named", a.LinkedBalancingObjectId));
    // A link needs both its id and its reference, or neither; this is the mirror of the test
    // above.
    if (linked && !linkedById)
      ctx.Error(at + ".LinkedBalancingObjectId", "a linked object is named, but its id is -1 (no link)");
    if (linkedById && !known(a.LinkedBalancingObjectId))
      ctx.Error(at + ".LinkedBalancingObjectId", fmt::format("no object of the stage has id {}", a.LinkedBalancingObjectId));
    // Runs only when both halves are present, so a missing half is not reported again as a
    // mismatch. With objects 3 and 4, a link id of 5 and a reference to object 4, the unknown id 5
    // is reported above and the disagreement here.
    if (linked && linkedById && linked->Id() != a.LinkedBalancingObjectId)
      ctx.Error(at + ".LinkedBalancingObject", fmt::format("names an object of id {}, but LinkedBalancingObjectId is {}",
                                                           linked->Id(), a.LinkedBalancingObjectId));
    // Compares pointers, not ids, so an object from elsewhere fails even if its id equals that of
    // a stage object.
    if (linked && !objects.count(linked))
      ctx.Error(at + ".LinkedBalancingObject", "names an object that is not one of _balancingObjects");
  }

  if (!_answerIcon)
    ctx.Error("_answerIcon", fmt::format("no answer picture: `poise --bake-stage {}` renders it", _id));
  // A file name outside the pattern yields -1 and skips the comparison, so templates named
  // otherwise may carry any id.
  if (int fileId = IdOfFile(ctx.File()); fileId >= 0 && fileId != _id)
    ctx.Error("_id", fmt::format("is {}, but the file is the template of stage {}", _id, fileId));
}
