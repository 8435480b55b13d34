/*
 * Checks when the engine calls component callbacks and how scene objects are hidden, destroyed,
 * looked up, kept across loads and reparented. A probe component appends each callback to a global
 * event list, which tests clear between phases so that each comparison covers one phase. Some
 * effects are immediate, such as waking in AddComponent or hiding in SetActive, while first
 * starts, destruction and queued scene loads wait for Tick; the tests check state on both sides of
 * that boundary.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/app/Engine.h"
#include "platform/resources/Fields.h"
#include "platform/resources/ObjectBuilder.h"
#include "platform/scene/Scene.h"

using namespace platform;

namespace {

std::vector<std::string> g_events;

// Builds each event from the Tag held at the moment of the call, so a later change of Tag affects
// only later events.
class Probe : public Component {
 public:
  std::string Tag = "p";
  // The template test fills Tag through this entry. The value must be in place before Awake, or
  // its events would read "p.Awake" instead of "kid.Awake".
  static void Describe(Fields<Probe>& f) { f.Field("Tag", &Probe::Tag); }
  void Awake() override { g_events.push_back(Tag + ".Awake"); }
  void OnEnable() override { g_events.push_back(Tag + ".OnEnable"); }
  void Start() override { g_events.push_back(Tag + ".Start"); }
  void Update() override { g_events.push_back(Tag + ".Update"); }
  void OnDisable() override { g_events.push_back(Tag + ".OnDisable"); }
  void OnDestroy() override { g_events.push_back(Tag + ".OnDestroy"); }
};
POISE_COMPONENT(Probe);

class Marker : public Component {
 public:
  static void Describe(Fields<Marker>&) {}
};
POISE_COMPONENT(Marker);

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { g_events.clear(); }
  Engine engine;
  Scene& scene() { return engine.ActiveScene(); }
  // The tag names only the object. Awake and OnEnable have already run with the default "p" when
  // this returns, so a caller that wants its own name in later events must set Tag itself.
  Probe* MakeProbe(const std::string& tag, SceneNode* parent = nullptr) {
    auto* o = scene().CreateObject(tag, parent);
    auto* p = o->AddComponent<Probe>();
    return p;
  }
};

TEST_F(LifecycleTest, StepsRunInOrderAcrossFrames) {
  // Tags are set after AddComponent, so the first two events carry the default tag.
  MakeProbe("a")->Tag = "a";
  EXPECT_EQ(g_events, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
  g_events.clear();
  engine.Tick(1 / 60.0f);
  engine.Tick(1 / 60.0f);
  EXPECT_EQ(g_events, (std::vector<std::string>{"a.Start", "a.Update", "a.Update"}));
}

TEST_F(LifecycleTest, TemplateInstanceWakesEveryComponentBeforeAnyStart) {
  Template t(nlohmann::json::parse(R"({"name": "root", "components": [{"type": "Probe", "Tag": "root"}],
      "children": [{"name": "kid", "components": [{"type": "Probe", "Tag": "kid"}]},
                   {"name": "hidden", "active": false, "components": [{"type": "Probe", "Tag": "hidden"}]}]})"),
             "test.json");
  SceneObject* root = Instantiate(t, scene());
  ASSERT_NE(root, nullptr);
  // Parents wake before children, and each probe is enabled before the next one wakes. The
  // inactive child adds nothing, so the starts begin at index 4, and kid.Start at 5 shows that no
  // update comes between them.
  EXPECT_EQ(g_events, (std::vector<std::string>{"root.Awake", "root.OnEnable", "kid.Awake", "kid.OnEnable"}));
  engine.Tick(1 / 60.0f);
  EXPECT_EQ(g_events[4], "root.Start");
  EXPECT_EQ(g_events[5], "kid.Start");
  // The hidden child wakes only when first shown.
  g_events.clear();
  root->Node().Find("hidden")->Object().SetActive(true);
  EXPECT_EQ(g_events, (std::vector<std::string>{"hidden.Awake", "hidden.OnEnable"}));
}

TEST_F(LifecycleTest, HidingAParentHidesTheSubtree) {
  Probe* parent = MakeProbe("parent");
  parent->Tag = "parent";
  Probe* child = MakeProbe("child", &parent->Node());
  child->Tag = "child";
  // Uses up the one-time Start calls, so the lists below hold only what hiding and showing cause.
  engine.Tick(1 / 60.0f);
  g_events.clear();
  parent->GetObject().SetActive(false);
  EXPECT_FALSE(child->GetObject().ActiveInHierarchy());
  // The child keeps its own flag while the parent hides it, which is why showing the parent alone
  // brings it back. Neither probe starts a second time.
  EXPECT_TRUE(child->GetObject().ActiveSelf());
  EXPECT_EQ(g_events, (std::vector<std::string>{"parent.OnDisable", "child.OnDisable"}));
  g_events.clear();
  engine.Tick(1 / 60.0f);
  EXPECT_TRUE(g_events.empty()) << "hidden objects get no Update";
  parent->GetObject().SetActive(true);
  engine.Tick(1 / 60.0f);
  EXPECT_EQ(g_events, (std::vector<std::string>{"parent.OnEnable", "child.OnEnable", "parent.Update", "child.Update"}));
}

TEST_F(LifecycleTest, DestroyTakesEffectAtTheEndOfTheFrame) {
  Probe* p = MakeProbe("doomed");
  p->Tag = "doomed";
  Ref<Probe> ref = p;
  Ref<SceneObject> objRef = &p->GetObject();
  engine.Tick(1 / 60.0f);
  scene().Destroy(&p->GetObject());
  EXPECT_TRUE(ref) << "still there for the rest of the frame";
  g_events.clear();
  // The pending object gets no Update in this frame, only OnDisable and OnDestroy. From here p
  // dangles, so the checks go through the Refs.
  engine.Tick(1 / 60.0f);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(objRef);
  EXPECT_EQ(g_events, (std::vector<std::string>{"doomed.OnDisable", "doomed.OnDestroy"}));
  EXPECT_EQ(scene().Objects().size(), 0u);
}

TEST_F(LifecycleTest, DestroyTakesTheChildrenAlong) {
  Probe* parent = MakeProbe("parent");
  Probe* child = MakeProbe("child", &parent->Node());
  Ref<Probe> childRef = child;
  // Only the parent is named; the child must go in the same tick.
  scene().Destroy(&parent->GetObject());
  engine.Tick(1 / 60.0f);
  EXPECT_FALSE(childRef);
  EXPECT_TRUE(scene().Objects().empty());
}

TEST_F(LifecycleTest, LookupsOnSelfChildrenAndAncestors) {
  SceneObject* root = scene().CreateObject("root");
  SceneObject* mid = scene().CreateObject("mid", &root->Node());
  SceneObject* leaf = scene().CreateObject("leaf", &mid->Node());
  Marker* m = leaf->AddComponent<Marker>();
  Marker* top = root->AddComponent<Marker>();
  EXPECT_EQ(root->GetComponent<Marker>(), top);
  EXPECT_EQ(mid->GetComponentInChildren<Marker>(), m);
  EXPECT_EQ(leaf->GetComponentInParent<Marker>(), m) << "self first";
  EXPECT_EQ(mid->GetComponentInParent<Marker>(), top);
  // Hiding mid also hides leaf, so m drops out of default lookups and needs the true argument to
  // be found. The path lookup below still reaches leaf through the hidden mid.
  mid->SetActive(false);
  EXPECT_EQ(mid->GetComponentInChildren<Marker>(), nullptr);
  EXPECT_EQ(mid->GetComponentInChildren<Marker>(true), m);
  EXPECT_EQ(scene().FindComponent<Marker>(), top);
  EXPECT_EQ(scene().FindComponents<Marker>(true).size(), 2u);
  EXPECT_EQ(scene().Find("root/mid/leaf"), leaf);
}

TEST_F(LifecycleTest, KeptObjectsSurviveASceneLoad) {
  engine.SetSceneLoader([](Scene& s, int index) {
    s.CreateObject(index == 0 ? "first" : "second");
    return true;
  }, 2);
  ASSERT_TRUE(engine.LoadSceneNow(0));
  SceneObject* kept = engine.ActiveScene().CreateObject("kept");
  SceneObject* child = engine.ActiveScene().CreateObject("keptChild", &kept->Node());
  // Called on the parent alone, yet the child must survive with it, and both are watched through
  // Refs across the load.
  kept->DontDestroyOnLoad();
  Ref<SceneObject> keptRef = kept, childRef = child;
  Ref<SceneObject> first = engine.ActiveScene().Find("first");
  ASSERT_TRUE(engine.LoadScene(1));
  EXPECT_TRUE(first) << "the load happens at the end of the frame";
  engine.Tick(1 / 60.0f);
  EXPECT_FALSE(first);
  EXPECT_TRUE(keptRef);
  EXPECT_TRUE(childRef);
  EXPECT_EQ(&keptRef->GetScene(), &engine.ActiveScene());
  EXPECT_NE(engine.ActiveScene().Find("second"), nullptr);
  EXPECT_EQ(engine.ActiveScene().BuildIndex(), 1);
  // The loader was registered with 2 scenes, so index 7 is refused at once.
  EXPECT_FALSE(engine.LoadScene(7));
}

TEST_F(LifecycleTest, ParentingKeepsWorldPlacement) {
  SceneObject* parent = scene().CreateObject("parent");
  parent->Node().SetPosition({1, 2, 3});
  parent->Node().SetRotation(Quat::FromEuler(0, 0, 90));
  parent->Node().SetLocalScale({2, 2, 2});
  SceneObject* child = scene().CreateObject("child");
  child->Node().SetPosition({1, 4, 3});
  // With true, the local values are recomputed to hold the world placement. The offset (0, 2, 0)
  // turned back by 90 degrees is (2, 0, 0), and halved by the parent's scale it is (1, 0, 0).
  child->Node().SetParent(&parent->Node(), true);
  Vec3 p = child->Node().Position();
  EXPECT_NEAR(p.x, 1, 1e-4);
  EXPECT_NEAR(p.y, 4, 1e-4);
  Vec3 local = child->Node().LocalPosition();
  EXPECT_NEAR(local.x, 1, 1e-4) << "up by 2 in the world is +x by 1 in the turned, doubled parent";
  EXPECT_NEAR(local.y, 0, 1e-4);
  EXPECT_NEAR(child->Node().LossyScale().x, 1, 1e-4);
  EXPECT_NEAR(child->Node().EulerAngles().z, 0, 1e-3);
  // A node cannot become its own descendant.
  parent->Node().SetParent(&child->Node());
  EXPECT_EQ(parent->Node().Parent(), nullptr);
}

}  // namespace
