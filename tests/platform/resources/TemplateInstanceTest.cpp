// Templates placed inside other templates and scenes: placement, field overrides,
// references into an instance, and the errors of a missing or looping template.
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/app/ContentValidator.h"
#include "platform/app/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/resources/Fields.h"
#include "platform/resources/ObjectBuilder.h"
#include "platform/resources/Resources.h"
#include "support/LogCapture.h"
#include "support/TempContent.h"

using namespace platform;

namespace {

// Carries a plain value and both kinds of reference, so that one component can show overrides,
// object references and component references.
class Keeper : public Component {
 public:
  int Index = -1;
  Ref<SceneObject> Target;
  // Given as an object's id; it binds to the Keeper on that object.
  Ref<Keeper> Peer;
  static void Describe(Fields<Keeper>& f) {
    f.Field("Index", &Keeper::Index).Field("Target", &Keeper::Target).Field("Peer", &Keeper::Peer);
  }
};
POISE_COMPONENT(Keeper);

// A plank: a root keeper whose target is its own main model, which carries a colour.
constexpr const char* kPlank = R"({"name": "Plank", "position": [9, 9, 9],
  "components": [{"type": "Keeper", "Index": 1, "Target": "main"}],
  "children": [{"name": "Models", "children": [
    {"name": "Main", "id": "main", "components": [{"type": "MeshRenderer", "Color": "#FFFFFF"}]}]}]})";

// Rounds to three decimals so that positions worked out through transforms can be compared
// exactly: 1.23456 becomes 1235 / 1000 = 1.235.
Vec3 Round(Vec3 v) { return {std::round(v.x * 1000) / 1000, std::round(v.y * 1000) / 1000, std::round(v.z * 1000) / 1000}; }

// Members are destroyed in reverse order, so the engine goes before the log recorder and the
// content folder it was used with.
class TemplateInstanceTest : public ::testing::Test {
 protected:
  // Builds the scene description as a scene is built from a file.
  bool Build(const std::string& sceneJson) {
    // The name given here starts each error line that belongs to the scene itself; errors inside a
    // template carry that template's file name.
    LoadContext ctx("Scenes/Test.json", &errors);
    // The text must be well-formed, since parse throws otherwise. No separate step for references
    // follows: they are bound, or reported, when this returns.
    return BuildScene(engine.ActiveScene(), nlohmann::json::parse(sceneJson), ctx);
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (const auto& e : errors) out.push_back(e.Line());
    return out;
  }
  SceneObject* Find(const std::string& path) { return engine.ActiveScene().Find(path); }

  poise_test::TempContent content;
  poise_test::LogRecorder log;
  Engine engine;
  std::vector<ContentError> errors;
};

TEST_F(TemplateInstanceTest, AnInstanceIsPlacedNamedAndOverridden) {
  content.Write("Objects/Plank.json", kPlank);
  ASSERT_TRUE(Build(R"({"objects": [
    {"template": "Objects/Plank", "name": "Blue", "position": [1, 2, 0], "rotation": [0, 0, 30], "scale": [2, 2, 2],
     "overrides": [{"type": "Keeper", "Index": 3},
                   {"object": "Models/Main", "type": "MeshRenderer", "Color": "#0000FF"}]},
    {"template": "Objects/Plank", "active": false}]})"))
      << ::testing::PrintToString(Lines());
  SceneObject* blue = Find("Blue");
  ASSERT_NE(blue, nullptr);
  // The instance's position replaces the template's [9, 9, 9] and is not added to it.
  EXPECT_EQ(Round(blue->Node().Position()), Vec3(1, 2, 0));
  EXPECT_NEAR(blue->Node().EulerAngles().z, 30, 1e-3);
  EXPECT_EQ(blue->Node().LocalScale(), Vec3(2, 2, 2));
  EXPECT_EQ(blue->GetComponent<Keeper>()->Index, 3);
  // The path starts below the instance root, just like the "object" key of an override.
  SceneObject* main = &blue->Node().Find("Models/Main")->Object();
  EXPECT_EQ(main->GetComponent<MeshRenderer>()->Tint, Color(0, 0, 1, 1));
  EXPECT_EQ(blue->GetComponent<Keeper>()->Target.Get(), main) << "the template's own references stay inside it";

  // The other instance keeps everything the template says, except what it overrides.
  SceneObject* plain = Find("Plank");
  // The second instance gives no name, so it is found under the template's own.
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->ActiveSelf());
  EXPECT_EQ(Round(plain->Node().Position()), Vec3(9, 9, 9));
  EXPECT_EQ(plain->GetComponent<Keeper>()->Index, 1);
  SceneObject* plainMain = &plain->Node().Find("Models/Main")->Object();
  // The first instance's blue must not leak into this one: an override changes the instance, not
  // the shared template.
  EXPECT_EQ(plainMain->GetComponent<MeshRenderer>()->Tint, Color::White());
  EXPECT_EQ(plain->GetComponent<Keeper>()->Target.Get(), plainMain);
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(TemplateInstanceTest, ReferencesFindTheInstanceRootAndItsComponentsButNotItsInsides) {
  content.Write("Objects/Plank.json", kPlank);
  // The id "board" belongs to this file: the label can use it, and it names the root of the nested
  // plank.
  content.Write("Objects/Shelf.json", R"({"name": "Shelf", "children": [
    {"template": "Objects/Plank", "id": "board", "position": [0, 1, 0]},
    {"name": "Label", "components": [{"type": "Keeper", "Target": "board", "Peer": "board"}]}]})");
  // All references here can be bound except the last. "main" is an id inside the plank template,
  // so the scene cannot see it.
  Build(R"({"objects": [
    {"name": "Anchor", "id": "anchor"},
    {"template": "Objects/Shelf", "id": "shelf",
     "overrides": [{"object": "Label", "type": "Keeper", "Index": 7, "Target": "anchor"}]},
    {"template": "Objects/Plank", "id": "plank", "overrides": [{"type": "Keeper", "Peer": "plank"}]},
    {"name": "User", "components": [{"type": "Keeper", "Target": "plank", "Peer": "plank"}]},
    {"name": "Snoop", "components": [{"type": "Keeper", "Target": "main"}]}]})");
  SceneObject* plank = Find("Plank");
  ASSERT_NE(plank, nullptr);
  auto* user = Find("User")->GetComponent<Keeper>();
  EXPECT_EQ(user->Target.Get(), plank);
  // The same id serves both fields: Target takes the instance root, Peer the Keeper on it.
  EXPECT_EQ(user->Peer.Get(), plank->GetComponent<Keeper>());
  // An override may name the id of the very instance it belongs to.
  EXPECT_EQ(plank->GetComponent<Keeper>()->Peer.Get(), plank->GetComponent<Keeper>());

  // Two levels deep: the shelf's label points at its own plank, then at the scene's anchor.
  SceneObject* shelf = Find("Shelf");
  ASSERT_NE(shelf, nullptr);
  auto* label = shelf->Node().Find("Label")->Object().GetComponent<Keeper>();
  // The shelf gives its plank an id but no name, so the object is still called "Plank".
  SceneObject* board = &shelf->Node().Find("Plank")->Object();
  // The override sets only Index and Target, so Peer keeps the value written in the shelf's file.
  EXPECT_EQ(label->Peer.Get(), board->GetComponent<Keeper>());
  EXPECT_EQ(label->Target.Get(), Find("Anchor")) << "override values name ids of the outer file";
  EXPECT_EQ(label->Index, 7);
  EXPECT_EQ(board->GetComponent<Keeper>()->Target.Get(), &board->Node().Find("Models/Main")->Object());

  // Snoop is the fifth object, hence index 4. Being the only line, it also shows that the other
  // references raised no error.
  ASSERT_EQ(Lines(), std::vector<std::string>{
                         "Scenes/Test.json: objects[4].components[0].Target: reference to unknown object id \"main\""});
}

TEST_F(TemplateInstanceTest, BadInstancesAreErrorsOfTheirFieldAndNeverLoop) {
  content.Write("Objects/Plank.json", kPlank);
  content.Write("Loop/A.json", R"({"name": "A", "children": [{"template": "Loop/B"}]})");
  content.Write("Loop/B.json", R"({"name": "B", "children": [{"template": "Loop/A"}]})");
  content.Write("Loop/Self.json", R"({"name": "Self", "children": [{"template": "Loop/Self"}]})");
  content.Write("Broken.json", R"({"name": )");
  // Each file includes the next, T0 to T1 and so on up to T20, which is deeper than the limit of
  // 16. The doubled braces are how fmt writes a single one.
  for (int i = 0; i < 20; ++i)
    content.Write(fmt::format("Deep/T{}.json", i), fmt::format(R"({{"name": "T{}", "children": [{{"template": "Deep/T{}"}}]}})", i, i + 1));
  // Ends the chain with a real template, so the nesting depth is the only thing wrong with it.
  content.Write("Deep/T20.json", R"({"name": "Bottom"})");
  struct Case {
    const char* name;
    const char* instance;
    std::string error;  // the instance's own line, last of all
    // False where the named template could not be loaded at all; true where the instance root is
    // made and the fault lies further in.
    bool built;
  };
  // In a loop the error belongs to the file that closes it: A includes B, and B's child would
  // include A again, so the line names Loop/B.json.
  const Case cases[] = {
      {"missing", R"({"template": "Objects/Nope"})", "Scenes/Test.json: objects[0].template: no template at \"Objects/Nope\"", false},
      {"refused", R"({"template": "../x"})", "Scenes/Test.json: objects[0].template: resource path \"../x\" refused: the path contains \"..\"", false},
      {"not a path", R"({"template": 5})", "Scenes/Test.json: objects[0].template: expected a resource path, found an integer", false},
      {"malformed", R"({"template": "Broken"})", "Scenes/Test.json: objects[0].template: no template at \"Broken\"", false},
      {"two in a loop", R"({"template": "Loop/A"})", "Loop/B.json: root.children[0].template: the template includes itself", true},
      {"itself", R"({"template": "Loop/Self"})", "Loop/Self.json: root.children[0].template: the template includes itself", true},
      {"too deep", R"({"template": "Deep/T0"})", "root.children[0].template: templates are nested deeper than 16", true},
      {"unknown key", R"({"template": "Objects/Plank", "children": []})", "Scenes/Test.json: objects[0].children: unknown key of a template instance", true},
      {"no such object", R"({"template": "Objects/Plank", "overrides": [{"object": "Models/Mian", "type": "MeshRenderer"}]})",
       "Scenes/Test.json: objects[0].overrides[0].object: no object \"Models/Mian\" in the instance of \"Objects/Plank\"", true},
      {"no such component", R"({"template": "Objects/Plank", "overrides": [{"object": "Models", "type": "MeshRenderer"}]})",
       "Scenes/Test.json: objects[0].overrides[0].type: object \"Models\" of the instance of \"Objects/Plank\" has no MeshRenderer", true},
      {"no type", R"({"template": "Objects/Plank", "overrides": [{"Index": 2}]})",
       "Scenes/Test.json: objects[0].overrides[0].type: an override needs the \"type\" of the component it changes", true},
      {"unknown field", R"({"template": "Objects/Plank", "overrides": [{"type": "Keeper", "Speed": 2}]})",
       "Scenes/Test.json: objects[0].overrides[0].Speed: unknown field of Keeper", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both the scene and the error list are shared by all cases. Without clearing them, roots or
    // lines of an earlier case would be counted for this one.
    engine.ActiveScene().Clear();
    errors.clear();
    EXPECT_FALSE(Build(fmt::format(R"({{"objects": [{}]}})", c.instance))) << "an error anywhere fails the scene";
    ASSERT_FALSE(errors.empty());
    // Other lines may come first, so only the last one is compared.
    const std::string last = errors.back().Line();
    EXPECT_NE(last.find(c.error), std::string::npos) << last;
    // Even a failed build may leave objects in the scene; this checks which cases do.
    EXPECT_EQ(!engine.ActiveScene().Roots().empty(), c.built);
  }
  // The loop is named in full.
  engine.ActiveScene().Clear();
  errors.clear();
  Build(R"({"objects": [{"template": "Loop/A"}]})");
  // Exactly one error: the loop is cut at the first repeat and not reported again at each level.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].message.find("Loop/A.json -> "), std::string::npos) << errors[0].message;
  EXPECT_NE(errors[0].message.find("Loop/B.json -> "), std::string::npos) << errors[0].message;
}

TEST_F(TemplateInstanceTest, InstantiatingALoopingTemplateIsAnErrorNotARecursion) {
  content.Write("Loop/Self.json", R"({"name": "Self", "children": [{"template": "Loop/Self"}]})");
  auto t = Resources::Load<Template>("Loop/Self");
  // Loading a looping template by itself succeeds; its child is an instance that has to be
  // followed when objects are made.
  ASSERT_NE(t, nullptr);
  SceneObject* o = Instantiate(*t, engine.ActiveScene());
  ASSERT_NE(o, nullptr);
  // The root is still built, but the child that would repeat the template is left out.
  EXPECT_EQ(o->Node().ChildCount(), 0);
  // No error list is passed to Instantiate, so the message is looked for in the log, where it must
  // appear once.
  EXPECT_EQ(log.CountContaining("the template includes itself"), 1);
}

TEST_F(TemplateInstanceTest, TheValidatorChecksInstancesWhereTheyStand) {
  // No paths are declared to the validator in this test, so the templates are reached through the
  // scene alone.
  content.Write("scenes.json", R"({"scenes": ["Scenes/Shop"]})");
  content.Write("Objects/Plank.json", kPlank);
  // Two faults of different kinds: a bad value in an override of a sound template, and a template
  // that does not exist.
  content.Write("Scenes/Shop.json", R"({"objects": [
    {"template": "Objects/Plank", "overrides": [{"object": "Models/Main", "type": "MeshRenderer", "Color": "blue-ish"}]},
    {"template": "Objects/Gone"}]})");
  std::vector<std::string> lines;
  for (const auto& e : ContentValidator::ValidateAll()) lines.push_back(e.Line());
  ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
  // The bad colour is reported against the scene, where it is written, and not against the plank
  // whose component it would change.
  EXPECT_NE(lines[0].find("Scenes/Shop.json: objects[0].overrides[0].Color: expected a colour"), std::string::npos);
  EXPECT_NE(lines[1].find("Scenes/Shop.json: objects[1].template: no template at \"Objects/Gone\""), std::string::npos);
}

}  // namespace
