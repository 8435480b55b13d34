// Basic rigid models: the body settings of each physics state, and the landing shakes of
// the finish shows on real bodies.
#include <algorithm>
#include <cmath>

#include "tests/game/objects/ObjectsFixture.h"

namespace objects_test {
namespace {

using S = EBObjPhysicState;

// Which frames a model spent shaking, sampled once per frame.
struct ShakeLog {
  int landed = -1;     // first frame with its landing seen
  int started = -1;    // first frame of the current (or last) shake
  int ended = -1;      // first frame after it
  int shakes = 0;
  bool was = false;
  // Call this once per frame with a rising frame number, since it finds starts and ends by
  // comparing with the previous sample. The first landing is kept for good, while a new shake
  // overwrites the start and sets the end back to -1. An end of 0 or more therefore means that the
  // latest shake is over.
  void Sample(const BalancingBasicRigidModel* m, int frame) {
    if (landed < 0 && m->IsShakeChecked()) landed = frame;
    const bool now = m->IsShaking();
    if (now && !was) {
      started = frame;
      ended = -1;
      ++shakes;
    }
    if (!now && was) ended = frame;
    was = now;
  }
  // This is meaningful only after a shake has ended. A start at frame 40 and an end at frame 85
  // give 45 / 60 = 0.75 s, while a shake still running has an end of -1 and gives a negative
  // number.
  float Seconds() const { return static_cast<float>(ended - started) / 60.0f; }
};

class BasicRigidModelTest : public ObjectsTest {
 protected:
  // Drops the objects in and lets them settle, as the appearance show does.
  void Settle(const std::vector<BalancingObject*>& objects) {
    // No callback is passed because the wait below watches the states instead, which covers
    // several objects with one condition.
    for (BalancingObject* o : objects) o->BeginIngame(nullptr);
    int n = FramesUntil([&] {
      return std::all_of(objects.begin(), objects.end(), [](auto* o) { return o->PhysicState() == S::Ingame; });
    });
    ASSERT_LT(n, 200) << "settled";
  }
  // Each frame is stepped first and sampled afterwards, so a landing and the shakes it starts are
  // logged under the same frame number.
  void Track(std::vector<std::pair<BalancingBasicRigidModel*, ShakeLog*>> models, int frames) {
    for (int f = 0; f < frames; ++f) {
      Frames(1);
      ++_frame;
      for (auto& [m, log] : models) log->Sample(m, _frame);
    }
  }
  // The count runs on across calls of Track, so frames logged by a second call can be compared
  // with those of the first.
  int _frame = 0;
};

TEST_F(BasicRigidModelTest, EachStateSetsTheBodyInTheTablesOrderByStyle) {
  enum class C { Nothing, ByStyle, Vertical };
  struct Row {
    S state;
    bool kinematic;          // for Normal and JointSub
    // JointRoot needs its own column because of Ingame: there it is kinematic, while Normal and
    // JointSub stay dynamic and are held by their drag.
    bool kinematicJointRoot;
    bool detect;
    float drag, angularDrag;
    C constraints;
  };
  const Row rows[] = {
      {S::None, true, true, false, 100000, 100000, C::Nothing},
      {S::BeginIngame, false, false, true, 0.01f, 0.05f, C::ByStyle},
      {S::Ingame, false, true, true, 100000, 100000, C::ByStyle},
      {S::Fail_Shake, false, false, true, 0.01f, 0.05f, C::Vertical},
      {S::Fail_Direction, false, false, true, 0.01f, 0.05f, C::Vertical},
      {S::FailFinish, false, false, true, 0.01f, 0.05f, C::ByStyle},
      {S::Success, false, false, true, 0.01f, 0.05f, C::Vertical},
  };
  struct Style {
    const char* name;
    Freeze byStyle;
  };
  const Style styles[] = {{"Normal", Freeze::PositionZ | Freeze::RotationX | Freeze::RotationY},
                          {"JointRoot", Freeze::PositionZ},
                          {"JointSub", Freeze::None}};
  // This leaves movement along y as the one freedom, so a falling model drops straight down
  // without drifting or tipping, whatever its style.
  const Freeze vertical = Freeze::PositionX | Freeze::PositionZ | Freeze::Rotation;
  int n = 0;
  for (const Style& style : styles) {
    for (const Row& row : rows) {
      SCOPED_TRACE(fmt::format("{} {}", style.name, static_cast<int>(row.state)));
      Piece p;
      p.style = style.name;
      // The counter goes up in the name below, after the position is taken: O0 stands at x = 0, O1
      // at x = 3, and so on for the 21 pairs of style and state.
      p.position = {static_cast<float>(3 * n), 0, 0};
      BalancingBasicRigidModel* m = MainModel(Make(fmt::format("O{}", n++), {p}, false));
      // None is the starting state: reach it from another one.
      if (row.state == S::None) m->ChangePhysicState(S::BeginIngame);
      m->ChangePhysicState(row.state);
      PhysicsBody* b = Body(m);
      EXPECT_EQ(m->PhysicState(), row.state);
      EXPECT_EQ(b->IsKinematic(), std::string(style.name) == "JointRoot" ? row.kinematicJointRoot : row.kinematic);
      EXPECT_EQ(b->DetectCollisions(), row.detect);
      EXPECT_FLOAT_EQ(b->Drag(), row.drag);
      EXPECT_FLOAT_EQ(b->AngularDrag(), row.angularDrag);
      // For example, JointRoot has just z frozen in FailFinish, but in Success it gets the
      // vertical set like the other styles. For JointSub the style's own set is empty, so ByStyle
      // and Nothing expect the same.
      const Freeze want = row.constraints == C::Nothing ? Freeze::None
                          : row.constraints == C::ByStyle ? style.byStyle
                                                          : vertical;
      EXPECT_EQ(b->Constraints(), want);
    }
  }
}

TEST_F(BasicRigidModelTest, OnlyBeginIngameAndFailFinishWakeTheBodyAndARepeatedStateTouchesNothing) {
  BalancingBasicRigidModel* m = MainModel(Box("Crate", {0, 3, 0}, {1, 1, 1}, false));
  PhysicsBody* b = Body(m);
  // BeginIngame and FailFinish set the same values: only the explicit wake-up tells them apart.
  m->ChangePhysicState(S::BeginIngame);
  // Sleeping has to come after the first change, because BeginIngame itself wakes the body.
  b->Sleep();
  ASSERT_TRUE(b->IsSleeping());
  m->ChangePhysicState(S::FailFinish);
  EXPECT_FALSE(b->IsSleeping());
  // Fail_Shake and Success set the same values too, and neither wakes the body.
  m->ChangePhysicState(S::Fail_Shake);
  // The body is put to sleep after Fail_Shake, not before. The step from FailFinish changes the
  // constraints, and just the step to Success, which changes no value, is under test.
  b->Sleep();
  m->ChangePhysicState(S::Success);
  EXPECT_TRUE(b->IsSleeping());
  // Asking for the current state again applies nothing.
  b->SetDrag(3);
  b->Sleep();
  m->ChangePhysicState(S::Success);
  EXPECT_TRUE(b->IsSleeping());
  EXPECT_FLOAT_EQ(b->Drag(), 3);
  // A value outside the enumeration is kept and changes nothing else.
  m->ChangePhysicState(static_cast<S>(42));
  // The drag is still the marker 3 set above, which shows that no settings were applied for the
  // unknown state.
  EXPECT_EQ(static_cast<int>(m->PhysicState()), 42);
  EXPECT_FLOAT_EQ(b->Drag(), 3);
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(BasicRigidModelTest, ASuccessLandingRocksTheOwnerNodeAboutTheLandingPoint) {
  Floor();
  BalancingObject* o = Box("Crate", {1.5f, 3, 0});
  int* reports = CountReports(o);
  Settle({o});
  BalancingBasicRigidModel* m = MainModel(o);
  SceneNode& owner = o->Node();
  // Success replaces the holding drag of 100000 with 0.01, and this is what lets the settled crate
  // fall to the floor.
  o->ChangePhysicState(S::Success);
  ASSERT_LT(FramesUntil([&] { return m->IsShakeChecked(); }), 120) << "landed";
  EXPECT_EQ(m->UnderModel(), nullptr) << "the floor is no model";

  SceneObject* pivot = m->PivotObject();
  ASSERT_NE(pivot, nullptr);
  EXPECT_EQ(pivot->Name(), "PIVOT_SUCCESSCrate");
  EXPECT_EQ(pivot->Node().Parent(), &Stage()->Node());
  EXPECT_LT(Vec3::Distance(pivot->Node().Position(), {1.5f, 0, 0}), 0.05f) << "the mean of the landing points";
  EXPECT_EQ(pivot->Node().LocalScale(), Vec3::One());
  EXPECT_EQ(owner.Parent(), &pivot->Node());
  EXPECT_FLOAT_EQ(m->ShakeDuration(), 1.0f);
  // The offset is taken at the landing, before the pivot has turned noticeably. Turning it by the
  // pivot's later rotation then predicts where the owner must be.
  const Vec3 offset = owner.Position() - pivot->Node().Position();

  Frames(30);  // halfway: the curve holds 1, the pivot stands at +5 or -5 degrees
  const float z = pivot->Node().EulerAngles().z;
  // Euler angles read back in 0..360, so a turn of -5 degrees appears as 355. Both are accepted
  // because the shake may go either way.
  EXPECT_NEAR(std::min(std::fabs(z - 5), std::fabs(z - 355)), 0, 0.01f) << z;
  const Vec3 turned = pivot->Node().Rotation() * offset;
  EXPECT_LT(Vec3::Distance(owner.Position(), pivot->Node().Position() + turned), 1e-4f) << "carried about the pivot";
  EXPECT_NEAR(owner.EulerAngles().z, z, 0.01f);
  EXPECT_NEAR(m->Node().EulerAngles().z, z, 0.5f) << "and the model's body with it";
  EXPECT_EQ(*reports, 0);

  // Together with the 30 frames above this makes 65, just past the 60 frames of a one-second
  // shake.
  Frames(35);
  EXPECT_FALSE(m->IsShaking());
  EXPECT_EQ(pivot->Node().Rotation(), Quat::Identity());
  EXPECT_EQ(owner.Parent(), &pivot->Node()) << "the owner stays under its pivot";
  EXPECT_FLOAT_EQ(m->ShakeDuration(), 0);
  EXPECT_TRUE(m->HasReported());
  EXPECT_EQ(*reports, 1);
  // A false report would have moved the object on to FailFinish.
  EXPECT_EQ(o->PhysicState(), S::Success) << "a true report breaks nothing";
  Frames(60);
  EXPECT_EQ(*reports, 1);
  EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0];
}

TEST_F(BasicRigidModelTest, ALandingShortensTheRunningShakesOfTheModelsUnderneath) {
  Floor();
  // With crates one unit high, the gaps before settling are 0.7 under C, 0.2 between C and B and
  // 1.2 between B and A. Released together, they fall about 0.7, 0.9 and 2.1 units, so C lands
  // first and A last.
  BalancingObject* c = Box("C", {0, 1.2f, 0});
  BalancingObject* b = Box("B", {0, 2.4f, 0});
  BalancingObject* a = Box("A", {0, 4.6f, 0});
  Settle({a, b, c});
  ShakeLog la, lb, lc;
  for (BalancingObject* o : {a, b, c}) o->ChangePhysicState(S::Success);
  Track({{MainModel(a), &la}, {MainModel(b), &lb}, {MainModel(c), &lc}}, 150);
  ASSERT_GE(lc.landed, 0);
  ASSERT_GT(lb.landed, lc.landed);
  ASSERT_GT(la.landed, lb.landed);
  EXPECT_EQ(MainModel(b)->UnderModel(), MainModel(c));
  EXPECT_EQ(MainModel(a)->UnderModel(), MainModel(b));
  // A lands while B's and C's shakes still run: both end at 0.75 s, A rocks a full second.
  ASSERT_LT(la.landed - lb.started, 45);
  EXPECT_NEAR(la.Seconds(), 1.0f, 0.05f);
  EXPECT_NEAR(lb.Seconds(), 0.75f, 0.05f);
  EXPECT_NEAR(lc.Seconds(), 0.75f, 0.05f);
  EXPECT_EQ(lb.shakes, 1);
  EXPECT_EQ(lc.shakes, 1);
  for (BalancingObject* o : {a, b, c}) EXPECT_TRUE(MainModel(o)->HasReported());
}

TEST_F(BasicRigidModelTest, ALateLandingRocksEndedShakesUnderneathAgainForThreeQuarters) {
  Floor();
  BalancingObject* c = Box("C", {0, 1.2f, 0});
  BalancingObject* b = Box("B", {0, 2.4f, 0});
  BalancingObject* a = Box("A", {0, 4.6f, 0});
  int* reportsB = CountReports(b);
  Settle({a, b, c});
  ShakeLog la, lb, lc;
  auto models = std::vector<std::pair<BalancingBasicRigidModel*, ShakeLog*>>{
      {MainModel(a), &la}, {MainModel(b), &lb}, {MainModel(c), &lc}};
  // A is left in Ingame, where its drag holds it in the air above the other two until their shakes
  // have ended.
  b->ChangePhysicState(S::Success);
  c->ChangePhysicState(S::Success);
  Track(models, 100);
  ASSERT_GE(lb.ended, 0);
  EXPECT_NEAR(lc.Seconds(), 0.75f, 0.05f) << "B landed on C while C rocked";
  // Nothing lands on B in this part, so its shake keeps the full second.
  EXPECT_NEAR(lb.Seconds(), 1.0f, 0.05f);
  EXPECT_EQ(*reportsB, 1);

  // Both lower shakes are over by now, so this landing finds nothing to shorten and has to start
  // them again.
  a->ChangePhysicState(S::Success);
  Track(models, 120);
  ASSERT_GE(la.landed, 0);
  EXPECT_EQ(lb.shakes, 2);
  EXPECT_EQ(lc.shakes, 2);
  EXPECT_EQ(lb.started, la.landed) << "started anew by the landing";
  EXPECT_EQ(lc.started, la.landed);
  EXPECT_NEAR(lb.Seconds(), 0.75f, 0.05f);
  EXPECT_NEAR(lc.Seconds(), 0.75f, 0.05f);
  EXPECT_NEAR(la.Seconds(), 1.0f, 0.05f);
  // B's second shake ends like its first, but the model has already reported, so the count stays
  // at 1.
  EXPECT_EQ(*reportsB, 1) << "a model reports once in its life";
}

TEST_F(BasicRigidModelTest, OnlyAPointWhereTheModelRestsOnAnotherObjectStartsAShake) {
  // No frame is stepped in this test. The contacts are handed to the models directly, so the
  // positions matter just for the pivot.
  BalancingObject* o = Make("Pair", {PieceAt("Main", {}), PieceAt("Side", {2, 0, 0})});
  BalancingObject* other = Box("Other", {0, -1, 0});
  Piece joint;
  joint.style = "JointSub";
  BalancingObject* sub = Make("Hanging", {joint});
  for (BalancingObject* x : {o, other, sub}) x->ChangePhysicState(S::Success);
  BalancingBasicRigidModel* m = MainModel(o);
  BalancingBasicRigidModel* under = MainModel(other);

  // The two normals are (1, 0, 0), a side touch, and (0, -1, 0), something pressing from above. A
  // resting contact needs a normal that points up.
  m->OnContactBegin(ContactFrom(under, {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {0, -1, 0}}}));
  EXPECT_FALSE(m->IsShakeChecked()) << "side and upside-down points do not count";
  m->OnContactBegin(ContactFrom(Model(o, 1), {{{0, 0, 0}, {0, 1, 0}}}));
  EXPECT_FALSE(m->IsShakeChecked()) << "two models of one object";
  MainModel(sub)->OnContactBegin(ContactFrom(under, {{{0, 0, 0}, {0, 1, 0}}}));
  EXPECT_FALSE(MainModel(sub)->IsShakeChecked()) << "a joint sub never starts a shake";

  // A slanted normal such as (0.2, 0.9, 0) still counts as resting. The point at (9, 9, 9) has a
  // sideways normal and is left out, so the mean is that of x = 0 and x = 2, which is 1. Including
  // it would move the pivot far away.
  m->OnContactBegin(ContactFrom(under, {{{0, 0, 0}, {0.2f, 0.9f, 0}}, {{9, 9, 9}, {1, 0, 0}}, {{2, 0, 0}, {0, 1, 0}}}));
  ASSERT_TRUE(m->IsShakeChecked());
  EXPECT_EQ(m->UnderModel(), under);
  ASSERT_NE(m->PivotObject(), nullptr);
  EXPECT_LT(Vec3::Distance(m->PivotObject()->Node().Position(), {1, 0, 0}), 1e-5f) << "the mean of the counted points";
  // This is a valid resting point, but the model has had its landing, so the pivot must not move
  // towards x = 5.
  m->OnContactBegin(ContactFrom(under, {{{5, 0, 0}, {0, 1, 0}}}));
  EXPECT_EQ(m->PivotObject()->Node().Position(), Vec3(1, 0, 0)) << "one shake from its own contacts";
  EXPECT_EQ(under->PivotObject(), nullptr);
  // The walk down from the landed model shortens the duration of the one beneath it even though
  // that one has no pivot yet.
  EXPECT_FLOAT_EQ(under->ShakeDuration(), 0.75f) << "not landed yet: its duration changes, nothing rocks";
  EXPECT_FALSE(under->IsShaking());
}

TEST_F(BasicRigidModelTest, AWalkDownModelsThatLandedOnEachOtherStopsWhereItStarted) {
  // Interlocking pieces can each rest on the other; three can form a ring.
  BalancingObject* a = Box("A", {0, 0, 0});
  BalancingObject* b = Box("B", {0, 2, 0});
  BalancingObject* c = Box("C", {0, 4, 0});
  for (BalancingObject* o : {a, b, c}) o->ChangePhysicState(S::Success);
  // The contact is built by hand, with its single point at the upper model's position and its
  // normal straight up, so it counts as a landing whatever the real distance between the crates.
  auto land = [](BalancingBasicRigidModel* on, BalancingBasicRigidModel* below) {
    on->OnContactBegin(Contact{&below->Node(), &below->GetObject(), below->Rigidbody(), {{on->Node().Position(), {0, 1, 0}}}});
  };
  land(MainModel(a), MainModel(b));
  land(MainModel(b), MainModel(c));
  // Without a stop at its starting point this walk would never end, because each model in the ring
  // has another one under it.
  land(MainModel(c), MainModel(a));  // the ring closes: C's walk goes A, B, C, A, ...
  EXPECT_EQ(MainModel(a)->UnderModel(), MainModel(b));
  EXPECT_EQ(MainModel(c)->UnderModel(), MainModel(a));
  for (BalancingObject* o : {a, b, c}) {
    // C's own landing gives it a full second, and the walk then comes round to C and cuts that to
    // 0.75 s. A value of 1 would mean that the walk stopped one model too early.
    EXPECT_FLOAT_EQ(MainModel(o)->ShakeDuration(), 0.75f) << "each model once, C too";
    EXPECT_TRUE(MainModel(o)->IsShaking());
  }
  // 50 frames are just over the 45 of a 0.75 s shake, so a model left at the full second would
  // still be rocking here.
  Frames(50);
  for (BalancingObject* o : {a, b, c}) EXPECT_FALSE(MainModel(o)->IsShaking());
}

TEST_F(BasicRigidModelTest, ADefeatLandingRocksTheModelThenFreesItAndItReportsAtItsNextContact) {
  Floor();
  // The pedestal is 0.4 wide, so its top reaches from x = -0.2 to 0.2.
  Ground("Pedestal", {0, 1.5f, 0}, {0.4f, 1, 2});  // top at y = 2
  // The crate covers x = -0.05 to 0.95, so it lands on the pedestal's edge while its centre at
  // 0.45 is beyond the support. It can therefore topple as soon as its rotation is freed.
  BalancingObject* o = Box("Crate", {0.45f, 3.2f, 0});
  int* reports = CountReports(o);
  Settle({o});
  BalancingBasicRigidModel* m = MainModel(o);
  // Fail_Shake freezes rotation and sideways movement, so the overhanging crate comes straight
  // down and does not tip before it rocks.
  o->ChangePhysicState(S::Fail_Shake);
  ASSERT_LT(FramesUntil([&] { return m->IsShakeChecked(); }), 120) << "landed on the pedestal";
  SceneObject* pivot = m->PivotObject();
  ASSERT_NE(pivot, nullptr);
  EXPECT_EQ(pivot->Name(), "PIVOT_FAIL_Crate");
  EXPECT_EQ(pivot->Node().Parent(), &Stage()->Node());
  EXPECT_NEAR(pivot->Node().Position().y, 2, 0.05f);
  EXPECT_EQ(o->Node().Parent(), &Stage()->Node()) << "a defeat shake carries nothing";
  EXPECT_EQ(m->PhysicState(), S::Fail_Direction);
  const float start = m->Node().EulerAngles().z;

  Frames(30);
  // The contact is handed in halfway through the shake. If it counted, the model would report now,
  // long before it reaches the floor.
  m->OnContactBegin(ContactFrom(MainModel(o), {{{0, 0, 0}, {0, 1, 0}}}));
  EXPECT_FALSE(m->HasReported()) << "contacts are ignored while it rocks";
  EXPECT_NEAR(30 + FramesUntil([&] { return m->PhysicState() == S::FailFinish; }), 60, 1) << "rocked for a second";
  EXPECT_FALSE(m->IsShaking());
  float turned = std::fabs(m->Node().EulerAngles().z - start);
  // The difference is taken the short way round: from 2 degrees to 355 it is 353 at first, which
  // becomes 360 - 353 = 7.
  turned = std::min(turned, 360 - turned);
  EXPECT_GE(turned, 4.5f) << "rocked by 5 to 10 degrees along the rising curve";
  EXPECT_LE(turned, 10.0f);
  EXPECT_EQ(*reports, 0) << "the pedestal contact goes on: no report yet";

  // Freed, it topples off the pedestal and reports when it meets the floor.
  float reportedAt = 99;
  // The height is taken inside the callback because the crate moves on afterwards. Resting on the
  // pedestal its centre is at about 2.5, so a value below 1 can come only from the floor.
  o->OnFinishDirectionCallback().Add([&] { reportedAt = o->MainModelPosition().y; });
  ASSERT_LT(FramesUntil([&] { return *reports > 0; }, 240), 240);
  EXPECT_LT(reportedAt, 1.0f) << "off the pedestal, down at the floor";
  EXPECT_EQ(o->PhysicState(), S::FailFinish);
  EXPECT_FALSE(m->GetObject().ActiveSelf()) << "broken apart: the basic model is gone";
  BalancingFractureRigidModel* f = m->FractureRigidModel();
  ASSERT_TRUE(f->GetObject().ActiveSelf());
  EXPECT_TRUE(f->RigidList()[0]->IsBroken());
  Frames(60);
  EXPECT_EQ(*reports, 1);
  EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0];
}

TEST_F(BasicRigidModelTest, WithoutAStageAboveThePivotStaysAtTheRootAndTheShakeRunsOn) {
  // The last argument keeps both crates out of a stage, so the search for the pivot's parent finds
  // none.
  BalancingObject* o = Box("Loose", {0, 0, 0}, {1, 1, 1}, false);
  BalancingObject* under = Box("Under", {0, -1, 0}, {1, 1, 1}, false);
  o->ChangePhysicState(S::Success);
  // The two crates get different states so that the success shake and the defeat shake each meet
  // the missing stage and log their own error.
  under->ChangePhysicState(S::Fail_Shake);
  MainModel(o)->OnContactBegin(ContactFrom(MainModel(under), {{{0, -0.5f, 0}, {0, 1, 0}}}));
  MainModel(under)->OnContactBegin(ContactFrom(MainModel(o), {{{0, -0.5f, 0}, {0, 1, 0}}}));
  EXPECT_EQ(log.Errors(), (std::vector<std::string>{
                              "[BalancingBasicRigidModel.ShowSuccessShake] PivotObject 의 부모가 될 BalancingStage 를 찾을 수 없습니다.",
                              "[BalancingBasicRigidModel.ShowFailShake] PivotObject 의 부모가 될 BalancingStage 를 찾을 수 없습니다."}));
  EXPECT_EQ(MainModel(o)->PivotObject()->Node().Parent(), nullptr);
  // The missing parent is an error in the log, not a reason to stop: both shakes run with their
  // pivots at the root of the scene.
  EXPECT_TRUE(MainModel(o)->IsShaking());
  EXPECT_TRUE(MainModel(under)->IsShaking());
}

}  // namespace
}  // namespace objects_test
