// What the scene keeps between frames (the objects its passes walk, a node's world
// placement, the answer of a component lookup for a type) must follow every change made
// after it was taken: the next frame or the next read sees the change.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/app/Engine.h"
#include "platform/scene/Scene.h"

using namespace platform;

namespace {

std::vector<std::string> g_steps;

// Steps every frame and every fixed step.
class Stepper : public Component {
 public:
  std::string tag = "s";
  void Update() override { g_steps.push_back(tag + ".Update"); }
  void FixedUpdate() override { g_steps.push_back(tag + ".Fixed"); }
};
// Overrides nothing a pass calls.
class Quiet : public Component {};
// Steps through an Update it inherits from a class between it and Component.
class InheritsUpdate : public Stepper {};
// Only fixed steps.
class FixedOnly : public Component {
 public:
  void FixedUpdate() override { g_steps.push_back("f.Fixed"); }
};

class SceneCachesTest : public ::testing::Test {
 protected:
  void SetUp() override { g_steps.clear(); }
  Engine engine;
  Scene& scene() { return engine.ActiveScene(); }
  // One frame long enough for exactly one fixed step.
  std::vector<std::string> Frame() {
    g_steps.clear();
    engine.Tick(Time::kFixedDeltaTime);
    return g_steps;
  }
};

TEST_F(SceneCachesTest, PassesFollowObjectsAndComponentsThatComeGoOrHide) {
  using Steps = std::vector<std::string>;
  struct Case {
    const char* name;
    std::function<void(Scene&, SceneObject& a, SceneObject& b)> change;
    Steps next;  // the frame after the change
  };
  auto stepper = [](SceneObject& o, std::string tag) { o.AddComponent<Stepper>()->tag = std::move(tag); };
  const Case cases[] = {
      {"unchanged", [](Scene&, SceneObject&, SceneObject&) {}, {"a.Fixed", "a.Update"}},
      {"a stepper added to an object that had none",
       [&](Scene&, SceneObject&, SceneObject& b) { stepper(b, "b"); },
       {"a.Fixed", "b.Fixed", "a.Update", "b.Update"}},
      {"a new object with a stepper",
       [&](Scene& s, SceneObject&, SceneObject&) { stepper(*s.CreateObject("c"), "c"); },
       {"a.Fixed", "c.Fixed", "a.Update", "c.Update"}},
      {"an inherited Update counts",
       [](Scene&, SceneObject&, SceneObject& b) { b.AddComponent<InheritsUpdate>()->tag = std::string("i"); },
       {"a.Fixed", "i.Fixed", "a.Update", "i.Update"}},
      {"a fixed step only",
       [](Scene&, SceneObject&, SceneObject& b) { b.AddComponent<FixedOnly>(); },
       {"a.Fixed", "f.Fixed", "a.Update"}},
      {"the stepper disabled",
       [](Scene&, SceneObject& a, SceneObject&) { a.GetComponent<Stepper>()->SetEnabled(false); },
       {}},
      {"its object hidden", [](Scene&, SceneObject& a, SceneObject&) { a.SetActive(false); }, {}},
      {"its object destroyed", [](Scene& s, SceneObject& a, SceneObject&) { s.Destroy(&a); }, {}},
      {"the stepper removed", [](Scene& s, SceneObject& a, SceneObject&) { s.Destroy(a.GetComponent<Stepper>()); }, {}},
      {"the scene cleared", [](Scene& s, SceneObject&, SceneObject&) { s.Clear(); }, {}},
  };
  for (const Case& c : cases) {
    g_steps.clear();
    scene().Clear();
    SceneObject* a = scene().CreateObject("a");
    stepper(*a, "a");
    SceneObject* b = scene().CreateObject("b");
    b->AddComponent<Quiet>();
    Frame();  // starts; the passes have made their list
    ASSERT_EQ(Frame(), (Steps{"a.Fixed", "a.Update"})) << c.name;
    c.change(scene(), *a, *b);
    Frame();  // what was added starts
    EXPECT_EQ(Frame(), c.next) << c.name;
  }
}

TEST_F(SceneCachesTest, AStepThatAddsOrDestroysDuringThePassLeavesTheRestOfThePassAsItWas) {
  // A step that adds a stepper on a new object and destroys the other stepper's object:
  // the new one has not started and is skipped, the destroyed one is skipped at once.
  struct Meddler : public Component {
    Ref<SceneObject> victim;
    int frames = 0;
    void Update() override {
      g_steps.push_back("m.Update");
      if (frames++ != 1) return;
      GetScene().CreateObject("new")->AddComponent<Stepper>()->tag = std::string("new");
      GetScene().Destroy(victim.Get());
    }
  };
  auto* m = scene().CreateObject("m")->AddComponent<Meddler>();
  SceneObject* victim = scene().CreateObject("victim");
  victim->AddComponent<Stepper>()->tag = std::string("v");
  m->victim = victim;
  Frame();
  EXPECT_EQ(Frame(), (std::vector<std::string>{"v.Fixed", "m.Update"}));
  Frame();  // the new object starts
  EXPECT_EQ(Frame(), (std::vector<std::string>{"new.Fixed", "m.Update", "new.Update"}));
}

TEST_F(SceneCachesTest, WorldPlacementFollowsEveryChangeAboveTheNode) {
  struct Case {
    const char* name;
    std::function<void(SceneObject& top, SceneObject& mid, SceneObject& leaf, Scene&)> change;
    Vec3 leafAt;  // the leaf's world position after it
  };
  // top at (10,0,0); mid one to the right of it; leaf one above mid.
  const Case cases[] = {
      {"unchanged", [](SceneObject&, SceneObject&, SceneObject&, Scene&) {}, {11, 1, 0}},
      {"the top moved",
       [](SceneObject& t, SceneObject&, SceneObject&, Scene&) {
         t.Node().SetLocalPosition({0, 5, 0});
       },
       {1, 6, 0}},
      {"the top turned a quarter",
       [](SceneObject& t, SceneObject&, SceneObject&, Scene&) { t.Node().SetLocalRotation(Quat::FromEuler(0, 0, 90)); },
       {9, 1, 0}},
      {"the top doubled",
       [](SceneObject& t, SceneObject&, SceneObject&, Scene&) {
         t.Node().SetLocalScale({2, 2, 2});
       },
       {12, 2, 0}},
      {"the middle moved in place",
       [](SceneObject&, SceneObject& m, SceneObject&, Scene&) {
         m.Node().SetPosition({20, 0, 0});
       },
       {20, 1, 0}},
      {"the leaf moved to the root keeping only its local placement",
       [](SceneObject&, SceneObject&, SceneObject& l, Scene&) { l.Node().SetParent(nullptr, false); },
       {0, 1, 0}},
      {"the middle given a new parent without keeping its place",
       [](SceneObject&, SceneObject& m, SceneObject&, Scene& s) {
         SceneObject* other = s.CreateObject("other");
         other->Node().SetLocalPosition({0, 0, 7});
         m.Node().SetParent(&other->Node(), false);
       },
       {1, 1, 7}},
      {"the leaf moved to the root keeping its world placement",
       [](SceneObject&, SceneObject&, SceneObject& l, Scene&) { l.Node().SetParent(nullptr, true); },
       {11, 1, 0}},
      {"the middle taken out from under the top",
       [](SceneObject&, SceneObject& m, SceneObject&, Scene&) { m.Node().SetParent(nullptr, false); },
       {1, 1, 0}},
  };
  for (const Case& c : cases) {
    scene().Clear();
    SceneObject* top = scene().CreateObject("top");
    top->Node().SetLocalPosition({10, 0, 0});
    SceneObject* mid = scene().CreateObject("mid", &top->Node());
    mid->Node().SetLocalPosition({1, 0, 0});
    SceneObject* leaf = scene().CreateObject("leaf", &mid->Node());
    leaf->Node().SetLocalPosition({0, 1, 0});
    // Read (and so kept) at every level before the change.
    (void)top->Node().Position();
    (void)mid->Node().Rotation();
    (void)leaf->Node().LossyScale();
    ASSERT_NEAR(leaf->Node().Position().x, 11, 1e-5f) << c.name;
    c.change(*top, *mid, *leaf, scene());
    const Vec3 p = leaf->Node().Position();
    EXPECT_NEAR(p.x, c.leafAt.x, 1e-4f) << c.name;
    EXPECT_NEAR(p.y, c.leafAt.y, 1e-4f) << c.name;
    EXPECT_NEAR(p.z, c.leafAt.z, 1e-4f) << c.name;
    // Kept values are the ones walked up the chain afresh, bit for bit.
    const SceneNode& n = leaf->Node();
    const Vec3 fresh = n.Parent() ? n.Parent()->TransformPoint(n.LocalPosition()) : n.LocalPosition();
    EXPECT_EQ(p, fresh) << c.name;
  }
}

TEST_F(SceneCachesTest, LookupsByTypeGiveEachObjectItsOwnAnswer) {
  // The same lookups over objects whose components differ, in turn: an answer kept for
  // one dynamic type is never handed to another.
  SceneObject* plain = scene().CreateObject("plain");
  Quiet* quiet = plain->AddComponent<Quiet>();
  SceneObject* derived = scene().CreateObject("derived");
  derived->AddComponent<Quiet>();
  InheritsUpdate* inherits = derived->AddComponent<InheritsUpdate>();
  SceneObject* base = scene().CreateObject("base");
  Stepper* stepper = base->AddComponent<Stepper>();
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(plain->GetComponent<Stepper>(), nullptr);
    EXPECT_EQ(plain->GetComponent<Quiet>(), quiet);
    EXPECT_EQ(derived->GetComponent<Stepper>(), inherits) << "found through its base";
    EXPECT_EQ(derived->GetComponent<InheritsUpdate>(), inherits);
    EXPECT_EQ(base->GetComponent<Stepper>(), stepper);
    EXPECT_EQ(base->GetComponent<InheritsUpdate>(), nullptr) << "a base is not its derived class";
    EXPECT_EQ(base->GetComponent<Component>(), stepper);
  }
  scene().Destroy(inherits);
  EXPECT_EQ(derived->GetComponent<Stepper>(), nullptr) << "pending removal";
}

}  // namespace
