#pragma once
// The content tool for stage answers (`poise --bake-stage ID`, and every stage with
// `--bake-all`): a stage template holds its objects in the answer pose, and this measures
// that pose into the template's answers and renders the answer picture from it.
//
// For every answer of the stage's BalancingStage, from the main models of the objects its
// `Balancingobject` and `LinkedBalancingObject` name:
//   AnswerPosition             the object's main model position
//   AnswerRotationZ            its Z angle, 0 up to 360
//   AngleForLinkedObject       linked main model position minus the object's
//   AngleNormalForLInkedObject that offset normalised (zero when the two coincide)
//   LengthForLinkedObject      the offset's length
// (the last three only for an answer with a linked object; an answer without one loses
// them). Values are rounded to kDecimals places. The picture, content/Stage/Answers/
// Stage_NNN.png, square, is the arrangement framed from the front with walls and gravity
// source hidden, and `_answerIcon` names it. The template is written back in the canonical
// form (bake/CanonicalJson.h) with its answers' and the stage's fields in declared order;
// a file whose bytes would not change is not rewritten.
#include <filesystem>
#include <string>
#include <vector>

namespace bake {

struct StageBakeResult {
  int stageId = -1;
  std::filesystem::path templateFile;
  std::filesystem::path pictureFile;
  bool templateWritten = false;  // false: the file already held these bytes
  bool pictureWritten = false;
};

class StageAnswerBaker {
 public:
  static constexpr int kAnswerSize = 256;

  // The resource path of a stage's answer picture ("Stage/Answers/Stage_{0:000}").
  static std::string AnswerPicturePath(int stageId);
  // The ids of every stage template of the content root (Stage/Stage_NNN.json), rising.
  static std::vector<int> StageTemplateIds();

  // Bakes one stage; false, with an error line naming the file and field, when it cannot.
  static bool BakeStage(int stageId, StageBakeResult* result = nullptr);
  // Bakes every stage template of the content root; the others go on when one fails.
  static bool BakeAll(std::vector<StageBakeResult>* results = nullptr);
};

}  // namespace bake
