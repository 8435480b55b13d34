/*
 * Copies templates into the engine's active scene through ObjectUtil and checks where the copy
 * lands, what the call returns and which error lines it logs. The untyped form returns the new
 * object, the typed form a component found on it. Templates are built from JSON in memory, so a
 * test needs no content files.
 */
#include <memory>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/app/Engine.h"
#include "platform/resources/Fields.h"
#include "support/LogCapture.h"
#include "util/ObjectUtil.h"

using namespace platform;
using Quarvendo::Util::ObjectTemplate;
using Quarvendo::Util::ObjectUtil;

namespace {

// An empty component for the typed calls to look for. Registering it lets template JSON name it by
// "type"; its unnamed namespace is why the expected error lines say {anonymous}::Wanted.
class Wanted : public Component {
 public:
  static void Describe(Fields<Wanted>&) {}
};
POISE_COMPONENT(Wanted);

std::shared_ptr<Template> MakeTemplate(const char* json) {
  return std::make_shared<Template>(nlohmann::json::parse(json), "test.json");
}

void ExpectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
  EXPECT_NEAR(a.z, b.z, 1e-4);
}

// GoogleTest builds a new fixture for each test, so scene objects and log lines do not carry over
// between tests.
class ObjectUtilTest : public ::testing::Test {
 protected:
  Engine engine;
  poise_test::LogRecorder log;
};

TEST_F(ObjectUtilTest, PlacementIsLocalButRotationIsAbsolute) {
  SceneObject* parent = engine.ActiveScene().CreateObject("parent");
  parent->Node().SetPosition({5, 0, 0});
  parent->Node().SetRotation(Quat::FromEuler(0, 0, 90));
  auto t = MakeTemplate(R"({"name": "copy", "position": [9, 9, 9], "rotation": [0, 0, 30]})");
  SceneObject* copy = ObjectUtil::Instantiate(t, &parent->Node());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Node().Parent(), &parent->Node());
  // The template's own position and its 30 degree turn are both dropped: the copy sits at its
  // parent's origin, and its world rotation is identity although the parent is turned by 90.
  ExpectNear(copy->Node().LocalPosition(), {0, 0, 0});
  ExpectNear(copy->Node().Position(), {5, 0, 0});
  EXPECT_LT(Quat::Angle(copy->Node().Rotation(), Quat::Identity()), 0.01f);
  SceneObject* placed = ObjectUtil::Instantiate(t, &parent->Node(), {1, 0, 0}, {2, 2, 2}, Quat::FromEuler(0, 0, 45));
  // The parent's 90 degree turn about Z takes the local (1, 0, 0) to (0, 1, 0); adding its
  // position (5, 0, 0) gives (5, 1, 0).
  ExpectNear(placed->Node().Position(), {5, 1, 0});
  ExpectNear(placed->Node().LocalScale(), {2, 2, 2});
  // The rotation given is the world one; combined with the parent's it would read 135.
  EXPECT_NEAR(placed->Node().EulerAngles().z, 45, 0.01f);
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(ObjectUtilTest, FailuresLogTheirLinesInOrder) {
  struct Case {
    const char* name;
    ObjectTemplate tmpl;
    bool typed;
    std::vector<std::string> errors;
    bool objectLeft;
  };
  // A typed call on an empty template logs the untyped form's line first, then its own. When only
  // a child has the component, the call returns null but the copy stays in the scene.
  std::vector<Case> cases{
      {"empty untyped", ObjectTemplate(), false, {"[ObjectUtil.Instantiate] 템플릿을 찾을 수 없습니다."}, false},
      {"empty typed",
       ObjectTemplate(),
       true,
       {"[ObjectUtil.Instantiate] 템플릿을 찾을 수 없습니다.",
        "[ObjectUtil.Instantiate] 오브젝트 생성에 실패했습니다. type: {anonymous}::Wanted"},
       false},
      {"component on a child only",
       MakeTemplate(R"({"name": "root", "children": [{"name": "kid", "components": [{"type": "Wanted"}]}]})"),
       true,
       {"[ObjectUtil.Instantiate] 해당 컴포넌트를 찾을 수 없습니다. type: {anonymous}::Wanted"},
       true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    log.Clear();
    // Copies left by earlier rows stay in the scene, so each row compares with its own starting
    // count.
    size_t before = engine.ActiveScene().Objects().size();
    if (c.typed) EXPECT_EQ(ObjectUtil::Instantiate<Wanted>(c.tmpl, nullptr), nullptr);
    else EXPECT_EQ(ObjectUtil::Instantiate(c.tmpl, nullptr), nullptr);
    EXPECT_EQ(log.Errors(), c.errors);
    EXPECT_EQ(engine.ActiveScene().Objects().size() > before, c.objectLeft);
  }
}

TEST_F(ObjectUtilTest, TypedFormsFindTheComponentOnTheCopy) {
  auto t = MakeTemplate(R"({"name": "root", "components": [{"type": "Wanted"}]})");
  Wanted* w = ObjectUtil::Instantiate<Wanted>(t, nullptr);
  ASSERT_NE(w, nullptr);
  // The component-template form copies the component's object.
  Wanted* again = ObjectUtil::Instantiate<Wanted>(w, nullptr, {0, 3, 0});
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, w);
  EXPECT_NEAR(again->Node().Position().y, 3, 1e-5);
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(ObjectUtilTest, LoadAndInstantiateOfAMissingPathIsQuiet) {
  // Unlike instantiating an empty template, a path with no resource returns null without a line.
  EXPECT_EQ(ObjectUtil::LoadAndInstantiate<Wanted>("Stage/Stage_999", nullptr), nullptr);
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(ObjectUtilTest, ChangeLayerWithAllChildsCoversTheTree) {
  // A null root is accepted and does nothing.
  ObjectUtil::ChangeLayerWithAllChilds(nullptr, 3);
  auto t = MakeTemplate(R"({"name": "a", "children": [{"name": "b", "children": [{"name": "c"}]}, {"name": "d"}]})");
  SceneObject* root = ObjectUtil::Instantiate(t, nullptr);
  ObjectUtil::ChangeLayerWithAllChilds(root, 7);
  for (auto& o : engine.ActiveScene().Objects()) EXPECT_EQ(o->Layer(), 7) << o->Name();
}

}  // namespace
