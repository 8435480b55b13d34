// A stage template as content authors it: library objects placed as nested instances,
// answers, walls, start points and goal checkers; and the validator's lines for object
// templates whose references are missing or of the wrong kind.
#include "platform/app/ContentValidator.h"
#include "platform/render/MeshRenderer.h"
#include "stage/BalancingScoreCalculator.h"
#include "tests/game/GameTestSupport.h"
#include "tests/game/objects/ObjectsFixture.h"
#include "util/ObjectUtil.h"

namespace objects_test {
namespace {

// Two tests drive the load path of authored content from opposite ends. The first writes an object
// template and a stage template into the fixture's content folder, instantiates the stage, follows
// its id references to live objects and ends by scoring the loaded stage, so the data is shown to
// be usable as well as present. The second writes a deliberately broken template and leaves it to
// the validator, which reports its findings as lines. Files have to be written before the load or
// validation that reads them, and the first test relies on the fixture's log staying free of
// errors.
class BalancingStageDataTest : public ObjectsTest {};

TEST_F(BalancingStageDataTest, AStageTemplateLoadsItsObjectsAnswersAndCheckers) {
  // The stage nests this template twice, so it has to be on disk before the stage is loaded.
  content.Write("Objects/Crate.json", ObjectDesc("Crate", 1, {Piece{}}).dump());
  // The icon reference needs a real image behind it, so the bytes of a shipped picture are copied
  // under the name the stage uses.
  content.Write("UI/Answer.png", gametest::ReadFile(gametest::kContent / "UI/Art/Dot.png"));
  // The stage component names its objects by id before the children that carry those ids appear,
  // so the references can't depend on document order. Red and Blue share one template and differ
  // only through their overrides, matched by component type and, for the tint, by the path of a
  // child object. The second answer leaves most fields out on purpose, to show the defaults.
  content.Write("Stage/Stage_007.json", R"({"name": "Stage_007",
    "components": [{"type": "BalancingStage", "_id": 7, "_answerIcon": "UI/Answer", "_variableGravitySource": "gravity",
      "_balancingObjects": ["red", "blue"],
      "_answers": [
        {"AnswerIndex": 0, "Balancingobject": "red", "AnswerRotationZ": 15, "BalancingObjectId": 3,
         "LinkedBalancingObject": "blue", "LinkedBalancingObjectId": 4, "AngleNormalForLInkedObject": [0, 1, 0],
         "LengthForLinkedObject": 1.5},
        {"AnswerIndex": 1, "Balancingobject": "blue", "BalancingObjectId": 4}],
      "_walls": ["wallL", "wallR"], "_startPoints": ["start0", "start1"],
      "_successGoal": "goal", "_defeatBoard": "board"}],
    "children": [
      {"name": "Gravity", "id": "gravity"},
      {"name": "WallL", "id": "wallL"}, {"name": "WallR", "id": "wallR"},
      {"name": "Start0", "id": "start0", "position": [-2, 12, 0]}, {"name": "Start1", "id": "start1", "position": [2, 12, 0]},
      {"name": "Goal", "id": "goal", "components": [{"type": "PhysicsBody"}, {"type": "BalancingStageGoalChecker", "_rigidbody": "goal"}]},
      {"name": "Board", "id": "board", "components": [{"type": "PhysicsBody"}, {"type": "BalancingStageGoalChecker", "_rigidbody": "board"}]},
      {"template": "Objects/Crate", "name": "Red", "id": "red",
       "overrides": [{"type": "BalancingObject", "_id": 3}, {"object": "Models/Main", "type": "MeshRenderer", "Color": "#FF0000"}]},
      {"template": "Objects/Crate", "name": "Blue", "id": "blue", "position": [3, 0, 0],
       "overrides": [{"type": "BalancingObject", "_id": 4}]}]})");
  auto* stage = Quarvendo::Util::ObjectUtil::LoadAndInstantiate<BalancingStage>("Stage/Stage_007", nullptr);
  ASSERT_NE(stage, nullptr);
  // The streamed operand is evaluated only when the expectation fails, so indexing the first error
  // doesn't touch an empty list.
  EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0];
  EXPECT_EQ(stage->Id(), 7);
  ASSERT_NE(stage->AnswerIcon(), nullptr);
  EXPECT_EQ(stage->VariableGravitySource()->Name(), "Gravity");
  // A fatal check, because the next lines index both entries.
  ASSERT_EQ(stage->BalancingObjects().size(), 2u);
  BalancingObject* red = stage->BalancingObjects()[0].Get();
  BalancingObject* blue = stage->BalancingObjects()[1].Get();
  EXPECT_EQ(red->GetObject().Name(), "Red");
  // The ids come from the overrides, not from the shared template, and the answers find their
  // objects by these numbers.
  EXPECT_EQ(red->Id(), 3);
  EXPECT_EQ(blue->Id(), 4);
  // Six hex digits give an opaque colour: #FF0000 becomes (1, 0, 0, 1). Blue has no tint override
  // and stays white, so the change to Red didn't leak into the shared template.
  EXPECT_EQ(red->MainBasicModel()->GetComponent<MeshRenderer>()->Tint, Color(1, 0, 0, 1));
  EXPECT_EQ(blue->MainBasicModel()->GetComponent<MeshRenderer>()->Tint, Color::White());
  EXPECT_EQ(red->MainBasicModel()->Node().Parent()->Parent(), &red->Node()) << "the owner node is the instance root";
  EXPECT_EQ(MainModel(red)->FractureRigidModel()->GetObject().Node().Parent()->Parent(), &red->Node());
  EXPECT_NE(MainModel(red), MainModel(blue)) << "each instance refers to its own models";
  // The model reports the place of its instance, x = 3, although the template itself knows nothing
  // of that offset.
  EXPECT_EQ(blue->MainModelPosition(), Vec3(3, 0, 0));

  ASSERT_EQ(stage->Answers().size(), 2u);
  const BalancingStageAnswer& a = stage->Answers()[0];
  EXPECT_EQ(a.Balancingobject.Get(), red);
  EXPECT_EQ(a.LinkedBalancingObject.Get(), blue);
  EXPECT_EQ(a.LinkedBalancingObjectId, 4);
  EXPECT_FLOAT_EQ(a.AnswerRotationZ, 15);
  EXPECT_EQ(a.AngleNormalForLInkedObject, Vec3(0, 1, 0));
  EXPECT_FLOAT_EQ(a.LengthForLinkedObject, 1.5f);
  // An id of -1 marks an answer without a link.
  EXPECT_EQ(stage->Answers()[1].LinkedBalancingObjectId, -1) << "the record's defaults";
  EXPECT_EQ(stage->Answers()[1].AnswerPosition, Vec3());
  ASSERT_EQ(stage->Walls().size(), 2u);
  EXPECT_EQ(stage->Walls()[1]->Name(), "WallR");
  ASSERT_EQ(stage->StartPoints().size(), 2u);
  EXPECT_EQ(stage->StartPoints()[1]->Node().Position(), Vec3(2, 12, 0));
  EXPECT_EQ(stage->SuccessGoal()->GetObject().Name(), "Goal");
  EXPECT_EQ(stage->DefeatBoard()->GetObject().Name(), "Board");

  // Scored against its own answers: red stands at 0 degrees, 15 from its answer.
  BalancingScoreCalculator calc;
  ASSERT_TRUE(calc.Init(&stage->BalancingObjects(), &stage->Answers()));
  // Red now matches its answer angle exactly. From (3, -1.5, 0), Blue at (3, 0, 0) lies straight
  // up at distance 1.5, which is the authored direction and length. That gives 1 for Red's angle,
  // two halves for its link and 1 for Blue: 3 points over a divisor of two objects plus one linked
  // answer.
  red->SetMainModelRotationZ(15);
  red->SetMainModelPosition({3, -1.5f, 0});
  EXPECT_NEAR(calc.GetScoreNormal(), (1 + 0.5f + 0.5f + 1) / 3, 1e-5f);
}

TEST_F(BalancingStageDataTest, TheValidatorNamesFileAndFieldOfMissingAndWrongKindReferences) {
  content.Write("scenes.json", R"({"scenes": []})");
  // "ghost" is no object's id, while "look" and "main" exist but lack the component the field asks
  // for. The two kinds of mistake produce different messages.
  content.Write("Objects/Bad.json", R"({"name": "Bad",
    "components": [{"type": "BalancingObject", "_mainBasicModel": "ghost", "_basicRigidModels": ["look"],
                    "_fractureRigidModels": ["main"]}],
    "children": [{"name": "Models", "children": [
      {"name": "Main", "id": "main", "components": [
        {"type": "BalancingBasicRigidModel", "_rigidbody": "look", "_basicModelStyle": "Sideways"}]},
      {"name": "Look", "id": "look", "components": [{"type": "MeshRenderer"}]}]}]})");
  std::vector<std::string> lines;
  // Compared as text with the path in each finding, hence the forward slashes.
  const std::string file = (content.Root() / "Objects/Bad.json").generic_string();
  // The template loaded by path; what the validator says of this file alone.
  for (const auto& e : ContentValidator::ValidateAll({platform::ContentPaths::Path<platform::Template>("Objects/Bad")}))
    if (e.file == file) lines.push_back(e.Line());
  // The comparison is ordered: the bad enum value comes first, then the references, those of the
  // root before those of its child.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       file + ": root.children[0].children[0].components[0]._basicModelStyle: \"Sideways\" is not a value of EBObjBasicModelStyle",
                       file + ": root.components[0]._basicRigidModels[0]: object \"look\" has no BalancingBasicRigidModel",
                       file + ": root.components[0]._fractureRigidModels[0]: object \"main\" has no BalancingFractureRigidModel",
                       file + ": root.components[0]._mainBasicModel: reference to unknown object id \"ghost\"",
                       file + ": root.children[0].children[0].components[0]._rigidbody: object \"look\" has no PhysicsBody",
                   }));
}

}  // namespace
}  // namespace objects_test
