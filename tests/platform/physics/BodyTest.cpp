// PhysicsBody settings on a real Bullet world: drag, freeze flags, kinematic bodies,
// collision detection, gravity and bad values.
#include <cmath>

#include "tests/platform/physics/PhysicsFixture.h"

namespace physics_test {

// One pair of drag settings; linear and angular drag differ in some cases, so mixing them up would
// show.
struct DragCase {
  const char* name;
  float drag;
  float angularDrag;
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second
// ::testing::Test base beside the one PhysicsTest already has.
class DragLaw : public PhysicsTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DragLaw, ScalesVelocityByOneMinusDragTimesStepEachStep) {
  const DragCase& c = GetParam();
  // Without gravity, drag is the only thing that changes the velocity.
  world().SetGravity({0, 0, 0});
  SceneObject* o = Box("Box", {0, 0, 0});
  PhysicsBody& b = BodyOf(o);
  b.SetDrag(c.drag);
  b.SetAngularDrag(c.angularDrag);
  const Vec3 v0{3, -1, 2}, w0{0, 0, 2};
  b.SetVelocity(v0);
  b.SetAngularVelocity(w0);
  const int steps = 25;
  // The factor a step leaves, with a step of 0.02 s: drag 2 keeps 1 - 0.04 = 0.96. Drag 50 gives
  // exactly 0, and 100000 would give -1999, reversing and blowing up the motion, hence the floor
  // at 0.
  const float kl = std::max(0.0f, 1 - c.drag * kDt), ka = std::max(0.0f, 1 - c.angularDrag * kDt);
  double travelled = 0, scale = 1;
  // Adds up the distance per unit of start speed. Damping comes before the move, so with drag 2
  // the first step contributes 0.96 * 0.02 = 0.0192, not 0.02.
  for (int i = 0; i < steps; ++i) {
    scale *= kl;
    travelled += scale * kDt;  // positions integrate the damped velocity
  }
  Steps(steps);
  // For drag 2 this is 0.96 to the power 25, about 0.36, so a speed of 3 drops to about 1.08.
  const float expectLinear = static_cast<float>(std::pow(kl, steps));
  const float expectAngular = static_cast<float>(std::pow(ka, steps));
  Vec3 v = b.Velocity();
  EXPECT_NEAR(v.x, v0.x * expectLinear, 1e-4f);
  EXPECT_NEAR(v.y, v0.y * expectLinear, 1e-4f);
  EXPECT_NEAR(v.z, v0.z * expectLinear, 1e-4f);
  EXPECT_NEAR(b.AngularVelocity().z, w0.z * expectAngular, 1e-4f);
  EXPECT_NEAR(o->Node().Position().x, v0.x * travelled, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Body, DragLaw,
                         ::testing::Values(DragCase{"none", 0, 0}, DragCase{"light", 2, 0.5f},
                                           DragCase{"heavy", 20, 10}, DragCase{"exactly_one_over_dt", 50, 50},
                                           DragCase{"held", 100000, 100000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, Drag100000HoldsABodyStillUnderGravityWhileItIsMovedByItsNode) {
  Floor();
  SceneObject* o = Box("Held", {0, 4, 0});
  PhysicsBody& b = BodyOf(o);
  b.SetDrag(100000);
  b.SetAngularDrag(100000);
  Steps(50);
  // Gravity adds speed in each step, but the drag factor is 0 and removes it before the position
  // moves.
  EXPECT_NEAR(o->Node().Position().y, 4, 1e-5f);
  // The player moves it by its node; it stays wherever it is put.
  o->Node().SetPosition({1.5f, 3, 0});
  Steps(50);
  EXPECT_NEAR(o->Node().Position().x, 1.5f, 1e-5f);
  EXPECT_NEAR(o->Node().Position().y, 3, 1e-5f);
  EXPECT_LT(b.Velocity().Length(), 1e-4f);
}

// One flag with the axis it must stop; rotation tells whether that axis is one of turning or of
// moving.
struct FreezeCase {
  const char* name;
  Freeze flag;
  int axis;        // 0..2
  bool rotation;
};

class FreezeFlags : public PhysicsTest, public ::testing::WithParamInterface<FreezeCase> {};

TEST_P(FreezeFlags, StopMotionOnTheirAxisOnly) {
  const FreezeCase& c = GetParam();
  SceneObject* o = Box("Box", {0, 5, 0});
  PhysicsBody& b = BodyOf(o);
  b.SetConstraints(c.flag);
  EXPECT_EQ(b.Constraints(), c.flag);
  // Nonzero on all axes, so a flag that froze nothing, or the wrong axis, would be noticed.
  b.SetVelocity({1, 2, 3});
  b.SetAngularVelocity({1, 2, 3});
  const Vec3 p0 = o->Node().Position();
  Steps(30);  // under gravity
  const Vec3 moved = o->Node().Position() - p0;
  const Vec3 w = b.AngularVelocity();
  for (int axis = 0; axis < 3; ++axis) {
    const bool frozen = axis == c.axis;
    // A rotation flag must stop one spin and leave the other two and all movement alone. A
    // position flag is judged by movement only. The frozen axis is compared with exactly 0, so
    // even slight drift fails.
    if (c.rotation) {
      if (frozen) EXPECT_EQ(w[axis], 0) << "axis " << axis;
      else EXPECT_GT(std::fabs(w[axis]), 0.5f) << "axis " << axis;
      EXPECT_GT(std::fabs(moved[axis]), 0.1f) << "axis " << axis;
    } else {
      if (frozen) EXPECT_EQ(moved[axis], 0) << "axis " << axis;
      else EXPECT_GT(std::fabs(moved[axis]), 0.1f) << "axis " << axis;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Body, FreezeFlags,
                         ::testing::Values(FreezeCase{"position_x", Freeze::PositionX, 0, false},
                                           FreezeCase{"position_y", Freeze::PositionY, 1, false},
                                           FreezeCase{"position_z", Freeze::PositionZ, 2, false},
                                           FreezeCase{"rotation_x", Freeze::RotationX, 0, true},
                                           FreezeCase{"rotation_y", Freeze::RotationY, 1, true},
                                           FreezeCase{"rotation_z", Freeze::RotationZ, 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, VerticalOnlyConstraintsLetABodyFallStraightDown) {
  Floor();
  SceneObject* o = Box("Box", {0.3f, 3, 0});
  o->Node().SetEulerAngles({0, 0, 30});
  PhysicsBody& b = BodyOf(o);
  // With the tilt frozen the landing cannot tip the box, and with x and z frozen it cannot slide
  // off sideways.
  b.SetConstraints(Freeze::PositionX | Freeze::PositionZ | Freeze::Rotation);
  Steps(100);
  EXPECT_FLOAT_EQ(o->Node().Position().x, 0.3f);
  EXPECT_FLOAT_EQ(o->Node().Position().z, 0);
  // Still tilted after landing. A unit cube turned by 30 degrees reaches 0.5 * (cos 30 + sin 30),
  // about 0.68, below its centre, so it rests higher than the 0.5 of an upright one.
  EXPECT_NEAR(o->Node().EulerAngles().z, 30, 1e-3f);
  // Resting on a corner-free edge is impossible: it lands on its lowest corner.
  EXPECT_LT(o->Node().Position().y, 1.0f);
}

TEST_F(PhysicsTest, KinematicBodyMovedByItsNodePushesADynamicOne) {
  Floor();
  SceneObject* pusher = Box("Pusher", {-2, 0.5f, 0});
  BodyOf(pusher).SetIsKinematic(true);
  SceneObject* crate = Box("Crate", {0, 0.5f, 0});
  // Lets the crate settle on the floor before the pushing starts.
  Steps(10);
  for (int i = 0; i < 100; ++i) {
    // Small moves matter: 100 of 0.03 make 3 units, and contact can build up along the way. One
    // big jump would land in or beyond the crate.
    pusher->Node().SetPosition(pusher->Node().Position() + Vec3{0.03f, 0, 0});
    Steps(1);
  }
  // The pusher went from -2 to 1; the crate is ahead of it, never overlapped.
  EXPECT_NEAR(pusher->Node().Position().x, 1, 1e-4f);
  EXPECT_NEAR(pusher->Node().Position().y, 0.5f, 1e-6f);  // no gravity on a kinematic body
  // The pusher's centre ends at 1 and both boxes are 0.5 deep on each side, so the crate's centre
  // belongs near 2. The 0.1 of slack allows for slight penetration.
  EXPECT_GT(crate->Node().Position().x, 1.9f);
  EXPECT_NEAR(crate->Node().Position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, SwitchingKinematicOffLetsTheBodyFallAgain) {
  Floor();
  SceneObject* o = Box("Box", {0, 3, 0});
  PhysicsBody& b = BodyOf(o);
  b.SetIsKinematic(true);
  Steps(30);
  // 30 steps are 0.6 s, long enough for a falling body to have clearly moved.
  EXPECT_FLOAT_EQ(o->Node().Position().y, 3);
  b.SetIsKinematic(false);
  Steps(100);
  // At rest the centre is half a box above the floor's top, which is at 0.
  EXPECT_NEAR(o->Node().Position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsTest, WithCollisionDetectionOffABodyFallsThroughAndReportsNothing) {
  SceneObject* floor = Floor();
  // Both partners get a probe, so a report reaching just one side would be caught.
  auto* floorProbe = floor->AddComponent<ContactProbe>();
  SceneObject* ghost = Box("Ghost", {0, 1, 0});
  auto* probe = ghost->AddComponent<ContactProbe>();
  BodyOf(ghost).SetDetectCollisions(false);
  Steps(60);
  // A floor that still held it would have stopped its centre at 0.5.
  EXPECT_LT(ghost->Node().Position().y, -1.5f);
  EXPECT_TRUE(probe->seen.empty());
  EXPECT_TRUE(floorProbe->seen.empty());
  EXPECT_FALSE(world().Raycast({{0, -1.5f, -5}, {0, 0, 1}}, 10).has_value()) << "rays pass through it too";

  // Switched back on above the floor, it lands and reports.
  ghost->Node().SetPosition({0, 2, 0});
  // Moving the node does not clear the speed gained in the long fall, so it is zeroed to start the
  // second drop from rest.
  BodyOf(ghost).SetVelocity({0, 0, 0});
  BodyOf(ghost).SetDetectCollisions(true);
  Steps(80);
  EXPECT_NEAR(ghost->Node().Position().y, 0.5f, 0.02f);
  // The box lies on the floor for many of the 80 steps, yet the count is one, not one per step.
  EXPECT_EQ(probe->CountWith(floor), 1);
}

TEST_F(PhysicsTest, KinematicBodyWithoutCollisionsLetsFallingBodiesPass) {
  // An inert board: kinematic and detecting nothing, like a goal checker during play.
  SceneObject* board = Box("Board", {0, 0, 0}, {4, 0.2f, 4});
  BodyOf(board).SetIsKinematic(true);
  BodyOf(board).SetDetectCollisions(false);
  auto* boardProbe = board->AddComponent<ContactProbe>();
  SceneObject* crate = Box("Crate", {0, 2, 0});
  Steps(60);
  // Had the board held it, the crate would rest at 0.1 + 0.5 = 0.6.
  EXPECT_LT(crate->Node().Position().y, -1);
  EXPECT_TRUE(boardProbe->seen.empty());
}

TEST_F(PhysicsTest, UseGravityOffFloatsAndGravityCanBeChanged) {
  SceneObject* floating = Box("Floating", {0, 2, 0});
  BodyOf(floating).SetUseGravity(false);
  SceneObject* falling = Box("Falling", {3, 2, 0});
  // Changed after both bodies exist, so the new value has to reach bodies already in the world.
  world().SetGravity({0, -2, 0});
  Steps(50);  // one second
  EXPECT_FLOAT_EQ(floating->Node().Position().y, 2);
  // The exact fall is 1 unit. Stepping updates the speed before the position, which gives 2 * 0.02
  // * 0.02 * (1 + ... + 50) = 1.02, and the tolerance of 0.03 covers that.
  EXPECT_NEAR(falling->Node().Position().y, 2 - 0.5f * 2 * 1.0f, 0.03f);
  EXPECT_NEAR(BodyOf(falling).Velocity().y, -2, 1e-3f);
}

TEST_F(PhysicsTest, ForcesAndImpulsesFollowTheirModes) {
  world().SetGravity({0, 0, 0});
  // The last argument is the mass: 2 instead of 1, so that modes which divide by mass differ from
  // those which do not.
  SceneObject* a = Box("A", {0, 0, 0}, {1, 1, 1}, 2);
  SceneObject* b = Box("B", {5, 0, 0}, {1, 1, 1}, 2);
  BodyOf(a).AddForce({4, 0, 0}, ForceMode::Impulse);
  BodyOf(b).AddForce({4, 0, 0}, ForceMode::VelocityChange);
  // An impulse is divided by the mass, 4 / 2 = 2, while a velocity change is taken as it is, 4.
  // Both show at once, before any step.
  EXPECT_NEAR(BodyOf(a).Velocity().x, 2, 1e-5f);
  EXPECT_NEAR(BodyOf(b).Velocity().x, 4, 1e-5f);
  BodyOf(a).SetVelocity({});
  BodyOf(a).AddForce({10, 0, 0});  // one step of force: dv = F / m * dt
  Steps(1);
  // 10 / 2 * 0.02 = 0.1. The second step must leave it there, as the force is cleared after use.
  EXPECT_NEAR(BodyOf(a).Velocity().x, 10 / 2.0f * kDt, 1e-5f);
  Steps(1);
  EXPECT_NEAR(BodyOf(a).Velocity().x, 10 / 2.0f * kDt, 1e-5f) << "forces last one step";
  BodyOf(b).AddTorque({0, 0, 3}, ForceMode::VelocityChange);
  EXPECT_NEAR(BodyOf(b).AngularVelocity().z, 3, 1e-5f);
}

TEST_F(PhysicsTest, BadValuesAreRefusedWithAnErrorAndNeverReachBullet) {
  ErrorLog errors;
  SceneObject* o = Box("Crate", {0, 2, 0});
  PhysicsBody& b = BodyOf(o);
  const float nan = std::nanf("");
  b.SetMass(nan);
  b.SetMass(-1);
  b.SetDrag(nan);
  b.SetAngularDrag(-3);
  b.SetVelocity({nan, 0, 0});
  b.AddForce({0, nan, 0});
  b.AddTorque({0, 0, INFINITY});
  // One line per refused call, each naming the object so that it can be found in a scene.
  EXPECT_EQ(errors.lines.size(), 7u);
  for (const auto& line : errors.lines) EXPECT_NE(line.find("Crate"), std::string::npos) << line;
  EXPECT_TRUE(errors.Contains("[PhysicsBody.SetMass] Crate: mass"));
  // A refused value leaves the former one in place, here the mass and drag the body began with.
  EXPECT_FLOAT_EQ(b.Mass(), 1);
  EXPECT_FLOAT_EQ(b.Drag(), 0);

  // A node put at NaN: one error line, the body waits where it was.
  Steps(1);
  o->Node().SetPosition({nan, 0, 0});
  Steps(5);
  // Five steps with a bad node add one line, not five: 7 + 1 = 8.
  EXPECT_EQ(errors.lines.size(), 8u);
  EXPECT_TRUE(errors.Contains("[PhysicsWorld.Sync] Crate: the node's placement is not finite"));
  EXPECT_TRUE(IsFinite(b.WorldCenterOfMass()));
  EXPECT_TRUE(IsFinite(b.Velocity()));
  // A finite placement is enough to take the body up again, with no further error and no reset
  // call.
  o->Node().SetPosition({0, 2, 0});
  Steps(5);
  EXPECT_EQ(errors.lines.size(), 8u);
  EXPECT_TRUE(IsFinite(o->Node().Position()));
  EXPECT_LT(o->Node().Position().y, 2) << "falling again";
}

TEST_F(PhysicsTest, ABodyFirstPlacedAtNaNIsBuiltOnceItsNodeIsFinite) {
  ErrorLog errors;
  SceneObject* o = Box("Late", {std::nanf(""), 0, 0});
  Steps(3);
  EXPECT_EQ(errors.lines.size(), 1u);
  // No body is built from a placement that is not finite; the object waits outside the simulation,
  // having logged once over three steps.
  EXPECT_FALSE(BodyOf(o).IsSimulated());
  o->Node().SetPosition({0, 5, 0});
  Steps(3);
  EXPECT_TRUE(BodyOf(o).IsSimulated());
  EXPECT_LT(o->Node().Position().y, 5);
  EXPECT_EQ(errors.lines.size(), 1u);
}

TEST_F(PhysicsTest, AuthoredBadValuesAreReplacedByDefaults) {
  ErrorLog errors;
  // The false keeps the object from waking, which leaves time to set fields before Awake runs.
  SceneObject* o = scene().CreateObject("Authored", nullptr, false);
  auto* b = o->AddComponent<PhysicsBody>();
  o->AddComponent<BoxCollider>();
  // As content would set them before the object wakes.
  const TypeInfo& type = TypeOf<PhysicsBody>();
  // Writing through the type information does not go through SetMass and SetDrag, so Awake has to
  // catch bad values itself.
  type.FindField("Mass")->set(b, FieldValue(0.0f));
  type.FindField("Drag")->set(b, FieldValue(-1.0f));
  scene().WakeObject(*o);
  EXPECT_TRUE(errors.Contains("[PhysicsBody.Awake] Authored: Mass 0"));
  EXPECT_TRUE(errors.Contains("[PhysicsBody.Awake] Authored: Drag -1"));
  EXPECT_FLOAT_EQ(b->Mass(), 1);
  EXPECT_TRUE(b->IsSimulated());
}

}  // namespace physics_test

namespace physics_test {

TEST_F(PhysicsTest, ASettingWakesTheBodyOnlyWhenItsValueChanges) {
  Floor();
  SceneObject* o = Box("Sleeper", {0, 0.5f, 0});
  PhysicsBody& b = BodyOf(o);
  b.SetDrag(100000);
  b.SetConstraints(Freeze::PositionZ | Freeze::RotationX | Freeze::RotationY);
  // Three seconds, enough for the resting box to fall asleep by itself. The checks below mean
  // nothing unless it does, hence the ASSERT.
  Steps(150);
  ASSERT_TRUE(b.IsSleeping());
  // The same settings again, as a state applied twice: still asleep.
  b.SetIsKinematic(false);
  b.SetDetectCollisions(true);
  b.SetDrag(100000);
  // Not set earlier in this test: 0.05 is what a new body has, so this too counts as no change.
  b.SetAngularDrag(0.05f);
  b.SetConstraints(Freeze::PositionZ | Freeze::RotationX | Freeze::RotationY);
  EXPECT_TRUE(b.IsSleeping());
  b.SetDrag(0.01f);
  EXPECT_FALSE(b.IsSleeping());
  // Put to sleep by hand, so that the constraint change is tried from a sleeping state as the drag
  // change was.
  b.Sleep();
  EXPECT_TRUE(b.IsSleeping());
  b.SetConstraints(Freeze::PositionX | Freeze::PositionZ | Freeze::Rotation);
  EXPECT_FALSE(b.IsSleeping());
  b.Sleep();
  b.WakeUp();
  EXPECT_FALSE(b.IsSleeping());
}

TEST(PhysicsSceneLoad, ABodyKeptAcrossASceneLoadLeavesTheOldWorldAndJoinsTheNewOneWhenShown) {
  Engine engine;
  // The loader accepts both scene indices and creates nothing, so the kept object's body is the
  // only one to count.
  engine.SetSceneLoader([](Scene&, int) { return true; }, 2);
  engine.LoadSceneNow(0);
  SceneObject* kept = engine.ActiveScene().CreateObject("Kept");
  kept->AddComponent<PhysicsBody>();
  kept->AddComponent<BoxCollider>();
  kept->DontDestroyOnLoad();
  // A body joins the world during a tick, so one is run before asking whether it is simulated.
  engine.Tick(Time::kFixedDeltaTime);
  ASSERT_TRUE(kept->GetComponent<PhysicsBody>()->IsSimulated());
  engine.LoadSceneNow(1);
  engine.Tick(Time::kFixedDeltaTime);
  // The object survived the load but its body belonged to the old scene's world, and a tick alone
  // does not enter it into the new one.
  EXPECT_FALSE(kept->GetComponent<PhysicsBody>()->IsSimulated());
  // Switching the object off and on is what makes the body join the current world.
  kept->SetActive(false);
  kept->SetActive(true);
  engine.Tick(Time::kFixedDeltaTime);
  EXPECT_TRUE(kept->GetComponent<PhysicsBody>()->IsSimulated());
  // Exactly one: the body is entered once, not a second time by the toggle.
  EXPECT_EQ(engine.ActiveScene().System<PhysicsWorld>().SimulatedBodyCount(), 1);
}

}  // namespace physics_test
