// Balancing objects: the settle phase, the state machine over their models, breaking apart
// and the one report of a finish show.
#include <cmath>

#include "platform/physics/FractureRigid.h"
#include "tests/game/objects/ObjectsFixture.h"

namespace objects_test {
namespace {

using S = EBObjPhysicState;

// The release height the next settle phase will draw.
float NextReleaseHeight() {
  // The height is peeked at, not consumed. Seeding before the draw makes it follow from the seed
  // alone, and seeding again afterwards lets the settle phase draw the same number. The result
  // lies between 5 and 6. No other random draw may come between this call and BeginIngame, or the
  // two heights differ.
  const uint32_t seed = Random::CurrentSeed();
  Random::Seed(seed);
  const float h = Random::Range(1.0f, 2.0f) + 4;
  Random::Seed(seed);
  return h;
}

class BalancingObjectTest : public ObjectsTest {};

TEST_F(BalancingObjectTest, SettlingReachesIngameOneSecondAfterTheReleaseHeight) {
  Random::Seed(7);
  const float release = NextReleaseHeight();
  // Starting at y = 9 puts the crate above the highest possible release height of 6, so the free
  // fall before the ramp is really passed through.
  BalancingObject* o = Box("Crate", {0, 9, 0}, {1, 1, 1}, false);
  PhysicsBody* body = Body(MainModel(o));
  int done = 0;
  o->BeginIngame([&] { ++done; });
  EXPECT_EQ(o->PhysicState(), S::BeginIngame);
  EXPECT_FLOAT_EQ(body->Drag(), 0.01f) << "falling freely above the release height";
  const int above = FramesUntil([&] { return o->MainModelPosition().y <= release; });
  ASSERT_LT(above, 120);
  EXPECT_FLOAT_EQ(body->Drag(), 0) << "released in this frame";
  // Thirty frames are half of the one-second ramp. The drag is about 25 here and jumps to 100000
  // when Ingame is set, so the ramp does not lead smoothly up to the final value.
  Frames(30);
  EXPECT_NEAR(body->Drag(), 25, 1) << "halfway up the ramp";
  EXPECT_FLOAT_EQ(body->AngularDrag(), body->Drag());
  EXPECT_EQ(o->PhysicState(), S::BeginIngame);
  const int ramp = 30 + FramesUntil([&] { return o->PhysicState() == S::Ingame; });
  EXPECT_NEAR(ramp, 60, 1) << "one second at 60 frames a second";
  EXPECT_EQ(done, 1);
  EXPECT_FLOAT_EQ(body->Drag(), 100000);
  const float y = o->MainModelPosition().y;
  // The second further second serves two checks: the huge drag alone holds the body against
  // gravity, and the callback is not called again.
  Frames(60);
  EXPECT_NEAR(o->MainModelPosition().y, y, 1e-3f) << "held in the air";
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(o->IsSettling());
}

TEST_F(BalancingObjectTest, AnObjectAtOrBelowTheReleaseHeightStartsItsRampAtOnce) {
  // The three cases lie 3 units below the release height, exactly on it and just above it, so the
  // middle one pins the comparison as "at or below".
  for (float offset : {-3.0f, 0.0f, 0.001f}) {
    SCOPED_TRACE(offset);
    // The height is peeked at afresh in each pass because every BeginIngame draws its own; a value
    // kept from the first pass would not fit the later crates.
    const float release = NextReleaseHeight();
    BalancingObject* o = Box("Crate", {5 * offset, release + offset, 0}, {1, 1, 1}, false);
    PhysicsBody* body = Body(MainModel(o));
    int done = 0;
    o->BeginIngame([&] { ++done; });
    if (offset > 0) {
      EXPECT_FLOAT_EQ(body->Drag(), 0.01f) << "just above: not yet";
      // This case ends without advancing a frame, so its crate at x = 0.005 never collides with
      // the previous one at x = 0.
      continue;
    }
    EXPECT_FLOAT_EQ(body->Drag(), 0) << "the first reading happens inside BeginIngame";
    EXPECT_NEAR(FramesUntil([&] { return done > 0; }), 60, 1);
    EXPECT_EQ(o->PhysicState(), S::Ingame);
  }
}

TEST_F(BalancingObjectTest, ASecondBeginIngameReplacesTheFirstSettlePhase) {
  BalancingObject* o = Box("Crate", {0, 2, 0}, {1, 1, 1}, false);
  int first = 0, second = 0;
  o->BeginIngame([&] { ++first; });
  // At y = 2 the crate is below any release height, so the first ramp is already 20 frames old
  // when it is replaced.
  Frames(20);
  o->BeginIngame([&] { ++second; });
  // Both ramps would have ended within 120 frames, so a count of 0 for the first callback means it
  // was dropped, not merely late.
  Frames(120);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(BalancingObjectTest, BeginIngameShowsTheBasicModelsAndHidesTheFractureModels) {
  BalancingObject* o = Box("Crate", {0, 2, 0}, {1, 1, 1}, false);
  BalancingBasicRigidModel* m = MainModel(o);
  // Both models are first put in the opposite state, so the checks below cannot pass on what the
  // template happened to set.
  m->GetObject().SetActive(false);
  m->FractureRigidModel()->GetObject().SetActive(true);
  o->BeginIngame(nullptr);
  EXPECT_TRUE(m->GetObject().ActiveSelf());
  EXPECT_FALSE(m->FractureRigidModel()->GetObject().ActiveSelf());
  EXPECT_EQ(m->PhysicState(), S::BeginIngame);
}

TEST_F(BalancingObjectTest, BreakingApartSwapsModelsThatHaveAFractureModelAndFreesTheOthers) {
  Floor();
  // The second piece's fracture model takes the main model's place, not its own.
  BalancingObject* o = Make("Pair", {PieceAt("Main", {0, 3, 0}, "Normal", false), PieceAt("Side", {1.5f, 3, 0}, "JointSub")});
  BalancingBasicRigidModel* main = Model(o, 0);
  BalancingBasicRigidModel* side = Model(o, 1);
  // The turn and the scale set the main model apart from the side model. Without them the checks
  // below could not tell whose transform the fracture model took.
  main->Node().SetRotation(Quat::FromEuler(0, 0, 30));
  main->Node().SetLocalScale({1.5f, 1.5f, 1.5f});
  // Passing through Ingame first gives the side model a state that differs from both the starting
  // one and FailFinish, so keeping it can be seen.
  o->ChangePhysicState(S::Ingame);
  o->ChangePhysicState(S::FailFinish);
  EXPECT_EQ(o->PhysicState(), S::FailFinish);

  EXPECT_TRUE(main->GetObject().ActiveSelf());
  EXPECT_EQ(main->PhysicState(), S::FailFinish) << "freed by style";
  EXPECT_FALSE(Body(main)->IsKinematic());
  EXPECT_EQ(Body(main)->Constraints(), Freeze::PositionZ | Freeze::RotationX | Freeze::RotationY);

  EXPECT_FALSE(side->GetObject().ActiveSelf());
  EXPECT_EQ(side->PhysicState(), S::Ingame) << "a swapped model keeps its state";
  BalancingFractureRigidModel* f = side->FractureRigidModel();
  ASSERT_TRUE(f->GetObject().ActiveSelf());
  FractureRigid* rigid = f->RigidList()[0].Get();
  ASSERT_TRUE(rigid->IsBroken());
  // The side piece stood at x = 1.5, but its fracture model appears at the main model's x = 0.
  EXPECT_LT(Vec3::Distance(f->Node().Position(), main->Node().Position()), 1e-4f);
  EXPECT_LT(Quat::Angle(f->Node().Rotation(), main->Node().Rotation()), 0.01f);
  EXPECT_EQ(f->Node().LocalScale(), main->Node().LocalScale());

  // The fragments fall and scatter in the world.
  ASSERT_EQ(rigid->Fragments().size(), 6u);
  Frames(60);
  for (const auto& frag : rigid->Fragments()) {
    ASSERT_TRUE(frag);
    EXPECT_TRUE(frag->GetComponent<PhysicsBody>()->IsSimulated());
    EXPECT_LT(frag->Node().Position().y, 2.2f) << frag->Name() << " fell";
  }
  // Asking again breaks nothing twice.
  o->ChangePhysicState(S::FailFinish);
  EXPECT_EQ(rigid->Fragments().size(), 6u);
  EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0];
}

TEST_F(BalancingObjectTest, AFractureModelTakesTheLocalScaleNotTheWorldScale) {
  SceneObject* bigParent = scene().CreateObject("Big");
  // The parent's scale of 2 separates the two readings: copying the local scale gives 2 * 1.5 = 3
  // in the world, while matching the world size would have needed a local scale of 0.75.
  bigParent->Node().SetLocalScale({2, 2, 2});
  SceneObject* fo = scene().CreateObject("Fracture", &bigParent->Node());
  auto* f = fo->AddComponent<BalancingFractureRigidModel>();
  SceneObject* org = scene().CreateObject("Org");
  org->Node().SetPosition({1, 2, 3});
  org->Node().SetRotation(Quat::FromEuler(0, 0, 40));
  org->Node().SetLocalScale({1.5f, 1.5f, 1.5f});
  f->ResetTransform(org->Node());
  EXPECT_LT(Vec3::Distance(fo->Node().Position(), {1, 2, 3}), 1e-5f);
  EXPECT_LT(Quat::Angle(fo->Node().Rotation(), org->Node().Rotation()), 0.01f);
  EXPECT_EQ(fo->Node().LocalScale(), Vec3(1.5f, 1.5f, 1.5f));
  EXPECT_LT(Vec3::Distance(fo->Node().LossyScale(), {3, 3, 3}), 1e-5f) << "twice the original's size";
  f->InitFractureRigid();  // an empty list starts nothing
  EXPECT_TRUE(f->IsStarted());
}

TEST_F(BalancingObjectTest, TheStateReachesEveryModelOnceAndARepeatTouchesNone) {
  BalancingObject* o = Make("Pair", {PieceAt("Main", {}), PieceAt("Side", {2, 0, 0})}, false);
  o->ChangePhysicState(S::Success);
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(Model(o, i)->PhysicState(), S::Success);
  // The 7 is a marker. Applying Success again would set the drag back to 0.01, so its survival
  // shows that the repeated request stopped before the models.
  Body(Model(o, 1))->SetDrag(7);
  o->ChangePhysicState(S::Success);
  EXPECT_FLOAT_EQ(Body(Model(o, 1))->Drag(), 7);
}

TEST_F(BalancingObjectTest, MainModelAccessorsReadAndWriteTheMainModelsNode) {
  BalancingObject* o = Make("Pair", {PieceAt("Main", {1, 2, 0}), PieceAt("Side", {4, 2, 0})}, false);
  SceneNode& main = o->MainBasicModel()->Node();
  EXPECT_EQ(o->MainModelPosition(), Vec3(1, 2, 0));
  o->SetMainModelPosition({-3, 5, 0});
  EXPECT_EQ(main.Position(), Vec3(-3, 5, 0));
  // The tilt about x and y is there to be lost: setting the z angle replaces the whole rotation
  // instead of changing one part of it.
  main.SetRotation(Quat::FromEuler(20, 30, 40));
  o->SetMainModelRotationZ(15);
  const Vec3 e = main.EulerAngles();
  EXPECT_NEAR(e.x, 0, 1e-3f);
  EXPECT_NEAR(e.y, 0, 1e-3f);
  EXPECT_NEAR(e.z, 15, 1e-3f);
  o->SetMainModelRotationZ(-30);
  EXPECT_NEAR(o->MainModelRotationZ(), 330, 1e-3f) << "read back in 0..360";
  EXPECT_EQ(o->LastAnswerIndex(), -1);
  EXPECT_FLOAT_EQ(o->LastScore(), 0);
}

TEST_F(BalancingObjectTest, AFalseReportWhileAlreadyBrokenUpStillEndsThePartOnce) {
  Floor();
  Piece p;
  p.position = {0, 3, 0};
  p.fracture = false;
  BalancingObject* o = Make("Crate", {p});
  int* reports = CountReports(o);
  o->BeginIngame(nullptr);
  ASSERT_LT(FramesUntil([&] { return o->PhysicState() == S::Ingame; }), 90);
  // The object is already in the state that a false report would put it into, so the landing has
  // no state change left to cause and must still reach the callback.
  o->ChangePhysicState(S::FailFinish);  // the stage's finish: straight to FailFinish
  ASSERT_LT(FramesUntil([&] { return *reports > 0; }, 120), 120) << "it falls and lands";
  EXPECT_EQ(o->PhysicState(), S::FailFinish);
  EXPECT_TRUE(MainModel(o)->GetObject().ActiveSelf()) << "nothing to swap it for";
  // The crate goes on lying on the floor for another second, and that lasting contact must not
  // count as a second report.
  Frames(60);
  EXPECT_EQ(*reports, 1);
}

TEST_F(BalancingObjectTest, AnObjectWithoutModelsStillSettlesAndOneWithoutAMainModelNeverReports) {
  // The reference "m" resolves to a plain node without a rigid model. Awake therefore logs
  // nothing, and the settle phase can still read a position.
  Template bare(nlohmann::json::parse(R"({"name": "Bare", "components": [{"type": "BalancingObject", "_mainBasicModel": "m"}],
    "children": [{"name": "Models", "children": [{"name": "M", "id": "m"}]}]})"),
                "bare.json");
  auto* o = Instantiate(bare, scene())->GetComponent<BalancingObject>();
  int* reports = CountReports(o);
  int done = 0;
  o->BeginIngame([&] { ++done; });
  // The node is at height 0, below any release height, so the ramp starts at once and 70 frames
  // cover its 60.
  Frames(70);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(o->PhysicState(), S::Ingame);
  o->ChangePhysicState(S::FailFinish);
  Frames(10);
  EXPECT_EQ(*reports, 0);
  EXPECT_TRUE(log.Errors().empty());

  Template none(nlohmann::json::parse(R"({"name": "NoMain", "components": [{"type": "BalancingObject"}]})"), "nomain.json");
  auto* lost = Instantiate(none, scene())->GetComponent<BalancingObject>();
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"[BalancingObject.Awake] NoMain: _mainBasicModel is not set"});
  // Without a main model the position falls back to zero. That also lies below the release height,
  // which is why the settle phase still ends within the 70 frames below.
  EXPECT_EQ(lost->MainModelPosition(), Vec3());
  lost->BeginIngame(nullptr);
  Frames(70);
  EXPECT_EQ(lost->PhysicState(), S::Ingame);
}

}  // namespace
}  // namespace objects_test
