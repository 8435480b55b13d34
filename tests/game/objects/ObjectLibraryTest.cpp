// The shipped object library: every template follows the object conventions, settles, and
// breaks apart into fragments; in the shipped stages the fragments keep the object's colours.
#include <algorithm>
#include <set>

#include "platform/physics/FractureRigid.h"
#include "platform/render/MeshRenderer.h"
#include "stage/StageSettings.h"
#include "tests/game/GameTestSupport.h"
#include "tests/game/objects/ObjectsFixture.h"
#include "util/ObjectUtil.h"

namespace objects_test {
namespace {

using S = EBObjPhysicState;

// A headless engine over the shipped content.
struct ShippedLibrary {
  // The members are built before this body runs, so the engine already exists when the content
  // root is set; the root only has to be in place before the first template is loaded.
  ShippedLibrary() { Resources::SetRoot(gametest::kContent); }
  // Declared ahead of the engine so that it is built first and destroyed last, and so spans the
  // engine's whole life.
  poise_test::LogRecorder log;
  Engine engine;
};

// The parameter is the content path of one library object. GoogleTest builds a new fixture for
// each parameter, so no object meets the remains of another.
class ObjectLibraryTest : public ::testing::TestWithParam<const char*>, protected ShippedLibrary {};
class ObjectLibraryJointed : public ::testing::Test, protected ShippedLibrary {};
class ShippedStageLooks : public ::testing::Test, protected ShippedLibrary {};

// Takes one object through its whole life in order: the wiring of its models, its size on screen,
// the wait until it is in play, and the break. The ASSERT lines guard pointers and lists that
// later lines use without checking.
TEST_P(ObjectLibraryTest, FollowsTheObjectConventionsSettlesAndBreaksApart) {
  Scene& scene = engine.ActiveScene();
  SceneObject* floor = scene.CreateObject("Floor");
  floor->Node().SetPosition({0, -0.5f, 0});
  // One unit high and centred at -0.5, so the top face lies at y = 0, four units below where the
  // object is placed.
  floor->AddComponent<BoxCollider>()->SetSize({40, 1, 10});
  SceneObject* stage = scene.CreateObject("Stage");
  stage->AddComponent<BalancingStage>();

  auto* o = Quarvendo::Util::ObjectUtil::LoadAndInstantiate<BalancingObject>(GetParam(), &stage->Node(), {0, 4, 0});
  ASSERT_NE(o, nullptr);
  ASSERT_NE(o->MainBasicModel(), nullptr);
  ASSERT_FALSE(o->BasicRigidModels().empty());
  // A set drops repeats, so a fracture model listed twice makes the count fall short of the number
  // of basic models.
  std::set<const BalancingFractureRigidModel*> listed;
  for (const auto& f : o->FractureRigidModels()) listed.insert(f.Get());
  EXPECT_EQ(listed.size(), o->BasicRigidModels().size()) << "a fracture model per basic model";
  bool mainListed = false;
  // The first model's parent is the reference the others are compared with; the check above for an
  // empty list makes index 0 valid.
  const SceneNode* common = o->BasicRigidModels()[0]->Node().Parent();
  for (const auto& ref : o->BasicRigidModels()) {
    BalancingBasicRigidModel* m = ref.Get();
    ASSERT_NE(m, nullptr);
    SCOPED_TRACE(m->GetObject().Name());
    // Gathered over the loop and tested after it, since only one of a jointed object's models can
    // be the main one.
    mainListed |= &m->GetObject() == o->MainBasicModel();
    EXPECT_EQ(m->Node().Parent(), common) << "one common parent for the models";
    EXPECT_EQ(m->OwnerNode(), &o->Node()) << "the owner node is the object's root";
    ASSERT_NE(m->Rigidbody(), nullptr);
    EXPECT_EQ(&m->Rigidbody()->GetObject(), &m->GetObject());
    BalancingFractureRigidModel* f = m->FractureRigidModel();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(listed.count(f));
    EXPECT_FALSE(f->GetObject().ActiveSelf()) << "hidden until the object breaks";
    ASSERT_FALSE(f->RigidList().empty());
    for (const auto& r : f->RigidList()) EXPECT_GE(r->FragmentCount(), 5);
  }
  EXPECT_TRUE(mainListed);

  // Sizes that read on a phone: between one and about four units across.
  Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  // The fracture models have renderers too, but they are hidden at this point and the loop skips
  // them, so the measured box is that of the whole object.
  std::vector<MeshRenderer*> looks;
  o->GetObject().GetComponentsInChildren<MeshRenderer>(looks);
  for (MeshRenderer* look : looks) {
    if (!look->GetObject().ActiveInHierarchy()) continue;
    Vec3 a, b;
    look->GetMesh()->Bounds(a, b);
    // Both corners feed both limits because a turned node can swap them: the mesh's lower corner
    // may end up above the upper one in the world.
    for (Vec3 p : {a, b}) {
      Vec3 w = look->Node().TransformPoint(p);
      lo = {std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z)};
      hi = {std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z)};
    }
  }
  // Depth is left out; the longer of the two sides seen from the front decides. A shape 4 wide and
  // 0.5 high counts as 4 and passes, one 0.8 by 0.9 counts as 0.9 and fails.
  const float width = hi.x - lo.x, height = hi.y - lo.y;
  EXPECT_GE(std::max(width, height), 1.0f);
  EXPECT_LE(std::max(width, height), 4.6f);

  // Counts calls instead of setting a flag, so a callback that comes twice in the same frame fails
  // as well as one that has not come after 90 frames, which is 1.5 seconds.
  int done = 0;
  o->BeginIngame([&] { ++done; });
  for (int i = 0; i < 90 && !done; ++i) engine.Tick(1.0f / 60.0f);
  ASSERT_EQ(done, 1);
  EXPECT_EQ(o->PhysicState(), S::Ingame);
  EXPECT_GT(o->MainModelPosition().y, 2.5f) << "held in the air";

  // No frame runs between this call and the checks below, so the swap from whole models to
  // fragments has to be complete when it returns.
  o->ChangePhysicState(S::FailFinish);
  int fragments = 0;
  for (const auto& ref : o->BasicRigidModels()) {
    EXPECT_FALSE(ref->GetObject().ActiveSelf());
    for (const auto& r : ref->FractureRigidModel()->RigidList()) {
      EXPECT_TRUE(r->IsBroken()) << r->GetObject().Name();
      // Summed over every rigid of every model; the earlier check read the configured count, this
      // one counts the fragments that really exist.
      fragments += static_cast<int>(r->Fragments().size());
    }
  }
  EXPECT_GE(fragments, 5);
  // Another 1.5 seconds with the fragments loose, so that errors logged while they move are caught
  // too.
  for (int i = 0; i < 90; ++i) engine.Tick(1.0f / 60.0f);
  // The streamed message is evaluated only when the check fails, so index 0 is not read from an
  // empty list.
  EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0];
}

// The name generator cuts the eight characters of "Objects/", turning "Objects/LShape" into
// "LShape", because GoogleTest rejects a slash in a parameter name. A path added here needs the
// same prefix.
INSTANTIATE_TEST_SUITE_P(Library, ObjectLibraryTest,
                         ::testing::Values("Objects/Box", "Objects/Plank", "Objects/Cylinder", "Objects/Wedge",
                                           "Objects/LShape", "Objects/Jointed"),
                         [](const auto& info) { return std::string(info.param).substr(8); });

// The hinge cannot pull a held arm along (the hold's drag stops it), so the arm is carried.
TEST_F(ObjectLibraryJointed, HeldForArrangingTheArmIsCarriedWhereItWasAuthored) {
  SceneObject* stage = engine.ActiveScene().CreateObject("Stage");
  stage->AddComponent<BalancingStage>();
  auto* o = Quarvendo::Util::ObjectUtil::LoadAndInstantiate<BalancingObject>("Objects/Jointed", &stage->Node(),
                                                                              {0, 4, 0});
  ASSERT_NE(o, nullptr);
  // The lines below take index 1 for the arm, which holds only while there are two models and the
  // main one is listed first.
  ASSERT_EQ(o->BasicRigidModels().size(), 2u);
  SceneNode& main = o->MainBasicModel()->Node();
  SceneNode& arm = o->BasicRigidModels()[1]->Node();
  // Where the arm hangs from the root, in the root's own frame.
  auto armInRoot = [&] { return main.Rotation().Inverse() * (arm.Position() - main.Position()); };
  // Taken before play begins, as the reference for every later pose. Undoing the root's rotation
  // makes the offset independent of its turn: an arm at (1, 0, 0) stands at (0, 1, 0) in the world
  // after a quarter turn, yet still reads (1, 0, 0).
  const Vec3 authored = armInRoot();
  const float authoredTurn = arm.EulerAngles().z - main.EulerAngles().z;
  int done = 0;
  o->BeginIngame([&] { ++done; });
  for (int i = 0; i < 90 && !done; ++i) engine.Tick(1.0f / 60.0f);
  ASSERT_EQ(o->PhysicState(), S::Ingame);

  // The last turn is beyond 180 degrees, so the angle comparison also has to cope with wrapping.
  const struct {
    Vec3 to;
    float turn;
  } moves[] = {{{1.5f, 5, 0}, 0}, {{-2, 3.5f, 0}, 40}, {{0.5f, 6, 0}, 300}};
  for (const auto& m : moves) {
    o->SetMainModelPosition(m.to);
    o->SetMainModelRotationZ(m.turn);
    // A single frame is all the arm gets to catch up with the root before it is compared.
    engine.Tick(1.0f / 60.0f);
    EXPECT_NEAR((armInRoot() - authored).Length(), 0, 1e-3f) << "moved to " << m.to.x << ", " << m.to.y;
    // Euler angles may differ by a full turn for the same pose. If the difference was 350 when
    // authored and now reads -10, subtracting gives -360, which the remainder turns into 0.
    EXPECT_NEAR(std::remainder(arm.EulerAngles().z - main.EulerAngles().z - authoredTurn, 360.0f), 0, 0.05f);
    // Half a second without a new move, to show that the arm does not drift from the place it was
    // carried to.
    for (int i = 0; i < 30; ++i) engine.Tick(1.0f / 60.0f);
    EXPECT_NEAR((armInRoot() - authored).Length(), 0, 1e-3f) << "and stays there";
  }
  // Let go in a finish show, the arm is the hinge's again.
  o->ChangePhysicState(S::FailFinish);
  for (int i = 0; i < 60; ++i) engine.Tick(1.0f / 60.0f);
  EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0];
}

TEST(ObjectLibraryColours, EachObjectHasAColourOfItsOwn) {
  poise_test::LogRecorder log;
  Resources::SetRoot(gametest::kContent);
  Engine engine;
  std::set<std::string> colours;
  const char* paths[] = {"Objects/Box", "Objects/Plank", "Objects/Cylinder", "Objects/Wedge", "Objects/LShape", "Objects/Jointed"};
  for (const char* path : paths) {
    auto* o = Quarvendo::Util::ObjectUtil::LoadAndInstantiate<BalancingObject>(path, nullptr);
    ASSERT_NE(o, nullptr) << path;
    // The first renderer found under the main model stands for the object's colour.
    Color c = o->MainBasicModel()->GetComponentInChildren<MeshRenderer>()->Tint;
    // Two decimals make near-equal tints count as one: 0.501 and 0.504 both become 0.50, and the
    // set then ends up smaller than the list of paths.
    colours.insert(fmt::format("{:.2f} {:.2f} {:.2f}", c.r, c.g, c.b));
  }
  EXPECT_EQ(colours.size(), std::size(paths));
}

// A stage recolours a library object through overrides; its broken-apart model is drawn by
// meshes of its own, which must take the same colours, or a teal object breaks into blue.
TEST_F(ShippedStageLooks, EachObjectBreaksIntoPiecesOfItsOwnColours) {
  // Gives the distinct tints below an object as text, so that sets can be compared exactly. Hidden
  // objects are asked for as well, because the fracture models stay inactive until the break.
  auto tints = [](SceneObject& root) {
    std::vector<MeshRenderer*> looks;
    root.GetComponentsInChildren<MeshRenderer>(looks, true);
    std::set<std::string> out;
    for (MeshRenderer* look : looks) out.insert(fmt::format("{:.3f} {:.3f} {:.3f}", look->Tint.r, look->Tint.g, look->Tint.b));
    return out;
  };
  std::set<std::string> library;  // the library's own colours
  for (const char* path : {"Objects/Box", "Objects/Plank", "Objects/Cylinder", "Objects/Wedge", "Objects/LShape",
                           "Objects/Jointed"}) {
    auto* o = Quarvendo::Util::ObjectUtil::LoadAndInstantiate<BalancingObject>(path, nullptr);
    ASSERT_NE(o, nullptr) << path;
    library.merge(tints(o->GetObject()));
  }
  auto settings = StageSettings::Get();
  ASSERT_NE(settings, nullptr);
  std::vector<int> ids = settings->StageIds();
  ids.insert(ids.end(), {900, 901});  // the test stages
  int recoloured = 0;
  for (int id : ids) {
    SCOPED_TRACE(fmt::format("stage {}", id));
    auto* stage = Quarvendo::Util::ObjectUtil::LoadAndInstantiate<BalancingStage>(StageSettings::StagePath(id), nullptr);
    ASSERT_NE(stage, nullptr);
    for (const auto& ref : stage->BalancingObjects()) {
      ASSERT_NE(ref.Get(), nullptr);
      for (const auto& model : ref->BasicRigidModels()) {
        SCOPED_TRACE(ref->GetObject().Name() + "/" + model->GetObject().Name());
        ASSERT_NE(model->FractureRigidModel(), nullptr);
        const std::set<std::string> whole = tints(model->GetObject());
        // Every piece in a colour of the whole (a decoration such as the hinge pin may go).
        const std::set<std::string> pieces = tints(model->FractureRigidModel()->GetObject());
        // Without this, a fracture model with no renderers would pass, as the loop below would
        // have nothing to check.
        EXPECT_FALSE(pieces.empty());
        for (const std::string& t : pieces) EXPECT_TRUE(whole.count(t)) << t << " is not a colour of the whole";
        // Adds 1 for a model with at least one colour unknown to the library, however many such
        // colours it has.
        recoloured += std::any_of(whole.begin(), whole.end(), [&](const std::string& t) { return !library.count(t); });
      }
    }
    // Each stage is destroyed and a frame run before the next is loaded, so the stages do not pile
    // up in the scene.
    engine.ActiveScene().Destroy(&stage->GetObject());
    engine.Tick(1.0f / 60.0f);
  }
  // Guards the test itself: if no stage changed a colour, the loop above would only have compared
  // library colours with each other.
  EXPECT_GT(recoloured, 0) << "some stage recolours an object";
  EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0];
}

}  // namespace
}  // namespace objects_test
