// How components make bodies: compound bodies, static colliders, nodes moved by others
// (parents too), joints, degenerate shapes and authored content.
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/physics/Joint.h"
#include "platform/resources/ObjectBuilder.h"
#include "platform/resources/Template.h"
#include "tests/platform/physics/PhysicsFixture.h"

namespace physics_test {

TEST_F(PhysicsTest, ChildCollidersMakeOneCompoundBodyAroundItsCentreOfMass) {
  Floor();
  // An L: a heavy block on the left and a small one on the right, one body.
  SceneObject* body = scene().CreateObject("L");
  body->Node().SetPosition({0, 3, 0});
  body->AddComponent<PhysicsBody>()->SetMass(4);
  SceneObject* big = scene().CreateObject("Big", &body->Node());
  big->Node().SetLocalPosition({-0.5f, 0, 0});
  big->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
  SceneObject* small = scene().CreateObject("Small", &body->Node());
  small->Node().SetLocalPosition({0.75f, -0.25f, 0});
  small->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
  // Volumes 1 and 0.125: the centre of mass lies 1/9 of the way towards the small one.
  const float comX = (-0.5f * 1 + 0.75f * 0.125f) / 1.125f;
  // Asked for before any step, so the body has to be built on demand. The expected x is (-0.5 +
  // 0.09375) / 1.125, about -0.361.
  Vec3 com = BodyOf(body).WorldCenterOfMass();
  EXPECT_NEAR(com.x, comX, 1e-4f);
  // The small block hangs 0.25 lower and pulls the centre down by 0.03125 / 1.125, about 0.028.
  EXPECT_NEAR(com.y, 3 + (-0.25f * 0.125f) / 1.125f, 1e-4f);
  Steps(150);
  // It rests on both blocks' bottoms: the body node sits half a block above the floor.
  EXPECT_NEAR(body->Node().Position().y, 0.5f, 0.02f);
  // The centre of mass lies above the big block's base, so the body must stay level. A centre
  // taken midway between the children, or a wrong inertia, could show up as tilt.
  EXPECT_LT(Quat::Angle(body->Node().Rotation(), Quat::Identity()), 1.0f);
  EXPECT_EQ(world().SimulatedBodyCount(), 1);
  // The child nodes ride along; the physics never moves them itself.
  EXPECT_EQ(big->Node().LocalPosition(), Vec3(-0.5f, 0, 0));
}

TEST_F(PhysicsTest, AColliderAddedLaterJoinsItsBody) {
  Floor();
  SceneObject* o = scene().CreateObject("Late");
  o->Node().SetPosition({0, 2, 0});
  auto* body = o->AddComponent<PhysicsBody>();
  // A velocity of zero is enough to have the body built, so the collider below really arrives
  // late.
  body->SetVelocity({0, 0, 0});  // builds it: a point mass without colliders
  EXPECT_TRUE(body->IsSimulated());
  Steps(5);
  // The body is already falling as a point without a shape; from now on the sphere must hold it up
  // at its radius.
  o->AddComponent<SphereCollider>()->SetRadius(0.25f);
  Steps(100);
  EXPECT_NEAR(o->Node().Position().y, 0.25f, 0.02f);
  // Growing it makes it stand taller.
  o->GetComponent<SphereCollider>()->SetRadius(0.5f);
  // The larger sphere reaches 0.25 into the floor at first and has to be pushed up to its new
  // resting height.
  Steps(100);
  EXPECT_NEAR(o->Node().Position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsTest, ScalingANodeScalesItsShapes) {
  Floor();
  SceneObject* o = Box("Scaled", {0, 2, 0});
  // The unit box becomes 0.5 high, so its centre rests at 0.25.
  o->Node().SetLocalScale({2, 0.5f, 2});
  Steps(100);
  EXPECT_NEAR(o->Node().Position().y, 0.25f, 0.02f);
  // Scaled while resting: half the height goes from 0.25 to 1.5, so the box starts deep in the
  // floor and must come out on top.
  o->Node().SetLocalScale({1, 3, 1});
  Steps(100);
  EXPECT_NEAR(o->Node().Position().y, 1.5f, 0.03f);
}

TEST_F(PhysicsTest, StaticCollidersFollowTheirNodes) {
  SceneObject* floor = Floor();
  SceneObject* box = Box("Box", {0, 0.5f, 0});
  Steps(150);
  // The box has to be asleep here, or the wake by the moving floor would not be tested.
  ASSERT_TRUE(BodyOf(box).IsSleeping());
  // The floor's top goes from 0 to -1, so the box should end up with its centre at -0.5.
  floor->Node().SetPosition({0, -1.5f, 0});  // the floor drops a unit
  Steps(100);
  EXPECT_NEAR(box->Node().Position().y, -0.5f, 0.02f) << "woken by the move and fell after it";
  // Hiding the floor has to remove its collider too, and the box falls again.
  floor->SetActive(false);
  Steps(50);
  EXPECT_LT(box->Node().Position().y, -3);
}

TEST_F(PhysicsTest, BodiesFollowAMovingParent) {
  // A body under a pivot: turning the pivot carries the body round, as a rocking pivot does.
  SceneObject* pivot = scene().CreateObject("Pivot");
  SceneObject* held = Box("Held", {0, 0, 0});
  // The local position is set after the parent, so the box sits 2 units from the pivot.
  held->Node().SetParent(&pivot->Node());
  held->Node().SetLocalPosition({2, 0, 0});
  BodyOf(held).SetUseGravity(false);
  Steps(2);
  // A quarter turn about Z takes (2, 0, 0) to (0, 2, 0). Only the parent is written to; the body
  // must notice that its world position changed.
  pivot->Node().SetEulerAngles({0, 0, 90});
  Steps(1);
  EXPECT_NEAR(held->Node().Position().x, 0, 1e-4f);
  EXPECT_NEAR(held->Node().Position().y, 2, 1e-4f);
  // The body's own state has to follow, not just the node, which would be right anyway through its
  // parent.
  EXPECT_NEAR(BodyOf(held).WorldCenterOfMass().y, 2, 1e-4f);
  // The ray comes down from 5 and must meet the box's top at 2 + 0.5 = 2.5, so queries also see
  // the turned place.
  auto hit = world().Raycast({{0, 5, 0}, {0, -1, 0}}, 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->node, &held->Node());
  EXPECT_NEAR(hit->point.y, 2.5f, 1e-3f);
}

TEST_F(PhysicsTest, AHingeKeepsAPendulumAtItsLengthAndAFixedJointKeepsTwoBodiesTogether) {
  // Pendulum: a bob hinged to the world one unit above it, pushed sideways.
  SceneObject* bob = Box("Bob", {0, 3, 0}, {0.2f, 0.2f, 0.2f});
  auto* hinge = bob->AddComponent<HingeJoint>();
  // The anchor is in the bob's own space: one unit above (0, 3, 0) is the fixed world point (0, 4,
  // 0). No connected body is set, so the hinge holds to the world.
  hinge->SetAnchor({0, 1, 0});
  hinge->SetAxis({0, 0, 1});
  BodyOf(bob).SetVelocity({2, 0, 0});
  float maxX = 0;
  for (int i = 0; i < 100; ++i) {
    Steps(1);
    Vec3 p = bob->Node().Position();
    // Checked after each step, so a joint that stretches for a moment and recovers fails as well.
    EXPECT_NEAR(Vec3::Distance(p, {0, 4, 0}), 1, 0.01f);
    EXPECT_NEAR(p.z, 0, 1e-3f) << "swings in its plane";
    maxX = std::max(maxX, p.x);
  }
  // Shows that the bob really swung; one stuck in place would meet the length check too.
  EXPECT_GT(maxX, 0.5f);

  // Two blocks fixed together fall and land as one.
  Floor();
  // Between the unit boxes is a gap of 0.5, so the joint and not contact has to keep them 1.5
  // apart.
  SceneObject* a = Box("A", {5, 2, 0});
  SceneObject* b = Box("B", {6.5f, 2, 0});
  auto* fixed = b->AddComponent<FixedJoint>();
  fixed->SetConnectedBody(&BodyOf(a));
  BodyOf(a).SetVelocity({0, 0, 0});
  Steps(150);
  EXPECT_NEAR(b->Node().Position().x - a->Node().Position().x, 1.5f, 0.02f);
  EXPECT_NEAR(a->Node().Position().y, 0.5f, 0.05f);
  EXPECT_NEAR(b->Node().Position().y, 0.5f, 0.05f);
  // Without its connected body the joint goes slack; the other block carries on alone.
  a->SetActive(false);
  // Lifted again so that it has to fall. If the joint still held to the hidden block, it could not
  // land normally.
  b->Node().SetPosition({6.5f, 3, 0});
  Steps(60);
  EXPECT_NEAR(b->Node().Position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, AKinematicRootCarriesItsHingedPiece) {
  SceneObject* root = Box("Root", {0, 3, 0});
  // A kinematic body is moved by its node and not by forces, so the hanging piece cannot pull it
  // down.
  BodyOf(root).SetIsKinematic(true);
  SceneObject* sub = Box("Sub", {0, 1.8f, 0}, {0.4f, 1, 0.4f});
  auto* hinge = sub->AddComponent<HingeJoint>();
  // 0.6 above the piece's centre is y = 2.4, in the 0.2 gap between the two boxes, which therefore
  // do not touch.
  hinge->SetAnchor({0, 0.6f, 0});
  hinge->SetConnectedBody(&BodyOf(root));
  BodyOf(sub).SetDrag(2);  // so that its swing dies down
  BodyOf(sub).SetAngularDrag(2);
  Steps(20);
  for (int i = 0; i < 50; ++i) {
    // 50 moves of 0.02 take the root 1 unit along x in small steps, with the piece trailing
    // behind.
    root->Node().SetPosition(root->Node().Position() + Vec3{0.02f, 0, 0});
    Steps(1);
    // The same hinge point seen from the root, which does not turn, so a fixed offset of -0.6 is
    // enough. The two views of it must stay together.
    const Vec3 anchor = root->Node().Position() + Vec3{0, -0.6f, 0};
    EXPECT_NEAR(Vec3::Distance(sub->Node().TransformPoint({0, 0.6f, 0}), anchor), 0, 0.02f);
  }
  Steps(200);
  // Once the swing has died down, the piece hangs straight below the root's new place, at 2.4 -
  // 0.6 = 1.8.
  EXPECT_NEAR(sub->Node().Position().x, 1, 0.05f);
  EXPECT_NEAR(sub->Node().Position().y, 1.8f, 0.05f);
}

// A shape that cannot be built: make adds it to the object, and expect is a piece of the error it
// should give.
struct BadShape {
  const char* name;
  void (*make)(SceneObject*);
  const char* expect;
};

class DegenerateColliders : public PhysicsTest, public ::testing::WithParamInterface<BadShape> {};

TEST_P(DegenerateColliders, GiveOneErrorNamingTheObjectAndNoBody) {
  ErrorLog errors;
  SceneObject* o = scene().CreateObject("Broken");
  o->Node().SetPosition({0, 2, 0});
  auto* body = o->AddComponent<PhysicsBody>();
  GetParam().make(o);
  // Ten steps and still one error: a failed build is not reported again on each step.
  Steps(10);
  ASSERT_EQ(errors.lines.size(), 1u);
  EXPECT_NE(errors.lines[0].find("[PhysicsBody.Build] Broken:"), std::string::npos) << errors.lines[0];
  EXPECT_NE(errors.lines[0].find(GetParam().expect), std::string::npos) << errors.lines[0];
  EXPECT_FALSE(body->IsSimulated());
  EXPECT_EQ(world().SimulatedBodyCount(), 0);
  // A body that could not be built is not simulated, so gravity does not move it.
  EXPECT_EQ(o->Node().Position(), Vec3(0, 2, 0));
  EXPECT_EQ(body->Velocity(), Vec3());
  // The same shape as a static collider: the error names it too, and nothing is made.
  o->GetComponent<PhysicsBody>()->SetEnabled(false);
  // The destruction takes effect at the end of a frame. Two steps leave a further one in which the
  // collider stands alone and is built as a static one.
  scene().Destroy(body);
  Steps(2);
  EXPECT_EQ(errors.lines.size(), 2u);
  EXPECT_NE(errors.lines.back().find("[Collider.Build] Broken:"), std::string::npos) << errors.lines.back();
  // The ray runs straight through the object's place, so a static shape made in spite of the error
  // would be hit.
  EXPECT_FALSE(world().Raycast({{0, 2, -5}, {0, 0, 1}}, 10));
}

// Sizes and radii fail on zero, negative or NaN values. Hulls fail on too few points or on points
// without volume.
INSTANTIATE_TEST_SUITE_P(
    Structure, DegenerateColliders,
    ::testing::Values(
        BadShape{"zero_box", [](SceneObject* o) { o->AddComponent<BoxCollider>()->SetSize({1, 0, 1}); }, "size (1, 0, 1)"},
        BadShape{"negative_box", [](SceneObject* o) { o->AddComponent<BoxCollider>()->SetSize({-1, 1, 1}); }, "must be positive"},
        BadShape{"nan_box", [](SceneObject* o) { o->AddComponent<BoxCollider>()->SetSize({std::nanf(""), 1, 1}); }, "finite"},
        BadShape{"zero_sphere", [](SceneObject* o) { o->AddComponent<SphereCollider>()->SetRadius(0); }, "radius 0"},
        BadShape{"flat_capsule", [](SceneObject* o) { o->AddComponent<CapsuleCollider>()->SetRadius(-0.1f); }, "radius -0.1"},
        BadShape{"three_points",
                 [](SceneObject* o) { o->AddComponent<ConvexHullCollider>()->SetPoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}); },
                 "3 points"},
        BadShape{"four_coplanar",
                 [](SceneObject* o) {
                   o->AddComponent<ConvexHullCollider>()->SetPoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
                 },
                 "span a volume"},
        BadShape{"repeated_points",
                 [](SceneObject* o) {
                   // Five points but only three different ones, so counting the points is not
                   // enough to catch this.
                   o->AddComponent<ConvexHullCollider>()->SetPoints({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}});
                 },
                 "span a volume"},
        BadShape{"nan_point",
                 [](SceneObject* o) {
                   o->AddComponent<ConvexHullCollider>()->SetPoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, std::nanf("")}});
                 },
                 "finite"},
        BadShape{"no_points", [](SceneObject* o) { o->AddComponent<ConvexHullCollider>(); }, "no points"},
        BadShape{"zero_scale",
                 [](SceneObject* o) {
                   o->AddComponent<BoxCollider>();
                   // The collider itself is valid; the node's scale is what flattens it, so the
                   // check must cover the scaled shape.
                   o->Node().SetLocalScale({1, 1, 0});
                 },
                 "scale (1, 1, 0)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, AFixedColliderBringsTheBodyBack) {
  ErrorLog errors;
  Floor();
  // A width of 0 keeps the body from being built, and it waits at height 2.
  SceneObject* o = Box("Fixable", {0, 2, 0}, {0, 1, 1});
  Steps(5);
  EXPECT_FALSE(BodyOf(o).IsSimulated());
  // Changing the size has to trigger a new attempt by itself; nothing else asks for one.
  o->GetComponent<BoxCollider>()->SetSize({1, 1, 1});
  Steps(100);
  EXPECT_TRUE(BodyOf(o).IsSimulated());
  EXPECT_NEAR(o->Node().Position().y, 0.5f, 0.02f);
  // Still the one error from the first attempt: the repair adds none.
  EXPECT_EQ(errors.lines.size(), 1u);

  // Flattened by its scale, then given a real scale again.
  SceneObject* flat = Box("Flat", {3, 2, 0});
  flat->Node().SetLocalScale({1, 0, 1});
  Steps(5);
  EXPECT_FALSE(BodyOf(flat).IsSimulated());
  EXPECT_EQ(errors.lines.size(), 2u);
  // The box is now 0.5 high and rests at 0.25. Here the repair is made on the node, not on the
  // collider, and has to be noticed as well.
  flat->Node().SetLocalScale({1, 0.5f, 1});
  Steps(100);
  EXPECT_TRUE(BodyOf(flat).IsSimulated());
  EXPECT_NEAR(flat->Node().Position().y, 0.25f, 0.02f);
  EXPECT_EQ(errors.lines.size(), 2u);
}

TEST_F(PhysicsTest, AHullColliderTakesTheMeshOfItsObject) {
  Floor();
  SceneObject* o = scene().CreateObject("Gem");
  o->Node().SetPosition({0, 2, 0});
  auto* look = o->AddComponent<MeshRenderer>();
  // The hull collider below is given no points of its own and has to take these five.
  look->SetMesh(Mesh::ConvexHull({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}}));
  o->AddComponent<PhysicsBody>();
  o->AddComponent<ConvexHullCollider>();
  Steps(150);
  EXPECT_TRUE(BodyOf(o).IsSimulated());
  // Whatever face it lands on, its lowest point rests on the floor.
  float lowest = 1e9f;
  // A convex shape has its lowest point at a vertex, so looking through the vertices is enough in
  // any orientation.
  for (const Vec3& p : look->GetMesh()->positions) lowest = std::min(lowest, o->Node().TransformPoint(p).y);
  EXPECT_NEAR(lowest, 0, 0.03f);
}

TEST_F(PhysicsTest, ContentAuthorsBodiesCollidersAndJoints) {
  // The joint names its partner by "id", "crate", and not by the object's name. The floor has a
  // collider without a body and so stays static.
  Template t(nlohmann::json::parse(R"({"name": "Rig", "children": [
      {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "Size": [10, 1, 10]}]},
      {"name": "Crate", "id": "crate", "position": [0, 2, 0], "layer": 4,
       "components": [{"type": "PhysicsBody", "Mass": 3, "Drag": 0.5, "FreezeRotationX": true, "FreezePositionZ": true},
                      {"type": "BoxCollider", "Size": [1, 0.5, 1], "Friction": 0.9, "Bounciness": 0.1}]},
      {"name": "Lid", "position": [0, 3, 0],
       "components": [{"type": "PhysicsBody"}, {"type": "CapsuleCollider", "Radius": 0.2, "Height": 1, "Axis": "X"},
                      {"type": "HingeJoint", "ConnectedBody": "crate", "Axis": [0, 0, 1], "UseLimits": true,
                       "MinAngle": -10, "MaxAngle": 10}]}]})"),
             "rig.json");
  ErrorLog errors;
  SceneObject* root = Instantiate(t, scene());
  ASSERT_NE(root, nullptr);
  // The message is evaluated only when the check fails, and then the list has a first line to
  // show.
  EXPECT_TRUE(errors.lines.empty()) << errors.lines[0];
  SceneObject& crate = root->Node().Find("Crate")->Object();
  PhysicsBody& body = *crate.GetComponent<PhysicsBody>();
  EXPECT_FLOAT_EQ(body.Mass(), 3);
  EXPECT_FLOAT_EQ(body.Drag(), 0.5f);
  EXPECT_EQ(body.Constraints(), Freeze::RotationX | Freeze::PositionZ);
  EXPECT_FLOAT_EQ(crate.GetComponent<BoxCollider>()->Friction(), 0.9f);
  Steps(150);
  EXPECT_NEAR(crate.Node().Position().y, 0.25f, 0.05f);
  SceneObject& lid = root->Node().Find("Lid")->Object();
  // They were authored one unit apart, at heights 3 and 2, and the hinge has to keep that distance
  // through the fall.
  EXPECT_NEAR(Vec3::Distance(lid.Node().Position(), crate.Node().Position()), 1, 0.05f) << "held by the hinge";
  // The crate and the lid; the floor is not counted.
  EXPECT_EQ(world().SimulatedBodyCount(), 2);

  // A copy is a second, independent rig whose joint ties its own crate.
  SceneObject* copy = Clone(*root, scene());
  // The rig's floor is 10 wide, so 20 units along x keeps the copy clear of the original. The
  // copied floor moves along with its root.
  copy->Node().SetPosition({20, 0, 0});
  Steps(150);
  EXPECT_EQ(world().SimulatedBodyCount(), 4);
  SceneObject& copyCrate = copy->Node().Find("Crate")->Object();
  SceneObject& copyLid = copy->Node().Find("Lid")->Object();
  // The copied joint must point to the crate in its own copy. Keeping the original's reference
  // would tie the two rigs together.
  EXPECT_EQ(copyLid.GetComponent<HingeJoint>()->ConnectedBody(), copyCrate.GetComponent<PhysicsBody>());
  EXPECT_NEAR(copyCrate.Node().Position().x, 20, 0.05f);
}

TEST_F(PhysicsTest, AKinematicBodyPutFarAwayDoesNotSweepThroughWhatLiesBetween) {
  Floor();
  SceneObject* crate = Box("Crate", {0, 0.5f, 0});
  SceneObject* mover = Box("Mover", {-6, 0.5f, 0});
  BodyOf(mover).SetIsKinematic(true);
  Steps(30);
  // 12 units in a fiftieth of a second would be 600 units a second if taken as motion, and the
  // crate at x = 0 would be knocked away. Such a move has to count as a placement.
  mover->Node().SetPosition({6, 0.5f, 0});  // straight through the crate's place, in one step
  Steps(30);
  EXPECT_NEAR(crate->Node().Position().x, 0, 0.01f);
  EXPECT_LT(BodyOf(crate).Velocity().Length(), 0.01f);
}

}  // namespace physics_test

namespace physics_test {

// Bounciness of ball and floor, with the range in which the rebound should lie.
struct BounceCase {
  const char* name;
  float ball, floor;
  float minRebound, maxRebound;  // fraction of the drop height
};

// The mean makes the two mixed cases equal: (0.9 + 0) / 2 = 0.45, and squared about 0.20 of the
// drop. With both at 0.9 it is 0.81.
class Bounciness : public PhysicsTest, public ::testing::WithParamInterface<BounceCase> {};

TEST_P(Bounciness, CombinesAsTheMeanOfBothSides) {
  const BounceCase& c = GetParam();
  Floor()->GetComponent<BoxCollider>()->SetBounciness(c.floor);
  SceneObject* ball = scene().CreateObject("Ball");
  // The ball's underside starts at 2.25 - 0.25 = 2, the drop height by which the rebound is
  // divided below.
  ball->Node().SetPosition({0, 2.25f, 0});
  ball->AddComponent<PhysicsBody>()->SetAngularDrag(0);
  ball->AddComponent<SphereCollider>()->SetRadius(0.25f);
  ball->GetComponent<SphereCollider>()->SetBounciness(c.ball);
  float lowest = 10, rebound = 0;
  bool landed = false;
  for (int i = 0; i < 150; ++i) {
    Steps(1);
    // Height of the underside, 0 when the ball touches the floor.
    float y = ball->Node().Position().y - 0.25f;
    // Rebound counts only from the first landing on; otherwise the starting height of 2 would be
    // taken as the highest rebound.
    if (!landed && y < 0.05f) landed = true;
    if (landed) rebound = std::max(rebound, y);
    lowest = std::min(lowest, y);
  }
  EXPECT_TRUE(landed);
  EXPECT_GE(rebound / 2, c.minRebound);
  EXPECT_LE(rebound / 2, c.maxRebound);
}

// A rebound reaches the restitution squared of the drop height.
INSTANTIATE_TEST_SUITE_P(Structure, Bounciness,
                         ::testing::Values(BounceCase{"dead", 0, 0, 0, 0.03f},
                                           BounceCase{"both_lively", 0.9f, 0.9f, 0.6f, 0.95f},
                                           BounceCase{"one_lively", 0.9f, 0, 0.1f, 0.35f},
                                           BounceCase{"other_lively", 0, 0.9f, 0.1f, 0.35f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, EachColliderOfACompoundBodyKeepsItsOwnMaterial) {
  // A dumbbell whose lower ball lands first: the rebound follows that ball's bounciness.
  auto drop = [this](float lowerBounce, float upperBounce, float x) {
    // Builds one dumbbell at the given x. The two calls differ in which ball is bouncy, so a
    // mix-up of the materials would swap their results.
    SceneObject* body = scene().CreateObject("Dumbbell");
    body->Node().SetPosition({x, 2, 0});
    // With rotation and sideways motion frozen it falls upright, and the lower ball is sure to be
    // the one that hits.
    body->AddComponent<PhysicsBody>()->SetConstraints(Freeze::Rotation | Freeze::PositionX | Freeze::PositionZ);
    // The upper ball comes first, so the body's own (first) material is not the one that lands.
    SceneObject* upper = scene().CreateObject("Upper", &body->Node());
    upper->Node().SetLocalPosition({0, 0.5f, 0});
    upper->AddComponent<SphereCollider>()->SetRadius(0.2f);
    upper->GetComponent<SphereCollider>()->SetBounciness(upperBounce);
    SceneObject* lower = scene().CreateObject("Lower", &body->Node());
    lower->Node().SetLocalPosition({0, -0.5f, 0});
    lower->AddComponent<SphereCollider>()->SetRadius(0.2f);
    lower->GetComponent<SphereCollider>()->SetBounciness(lowerBounce);
    return body;
  };
  SceneObject* floor = Floor();
  // The floor's 1 is averaged in: a lower ball of 1 gives 1, and one of 0 gives 0.5.
  floor->GetComponent<BoxCollider>()->SetBounciness(1);
  SceneObject* lively = drop(1, 0, -3);
  SceneObject* dead = drop(0, 1, 3);
  float liveTop = 0, deadTop = 0;
  // Waiting also keeps the starting height of 2 out of the maxima below.
  Steps(40);  // both have landed by now
  for (int i = 0; i < 60; ++i) {
    Steps(1);
    liveTop = std::max(liveTop, lively->Node().Position().y);
    deadTop = std::max(deadTop, dead->Node().Position().y);
  }
  EXPECT_GT(liveTop, 1.2f);
  // The node rests at 0.7 and drops 1.3. A restitution of 0.5 returns a quarter of that, to about
  // 1.03, while the lively one comes back near 2, so 1.2 separates them.
  EXPECT_LT(deadTop, 1.2f);
}

}  // namespace physics_test

namespace physics_test {

TEST_F(PhysicsTest, MovingAChildColliderWithinItsBodyMovesItsShape) {
  SceneObject* body = scene().CreateObject("Body");
  body->AddComponent<PhysicsBody>()->SetUseGravity(false);
  body->Node().SetPosition({0, 0, 5});
  SceneObject* arm = scene().CreateObject("Arm", &body->Node());
  arm->Node().SetLocalPosition({1, 0, 0});
  arm->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
  Steps(2);
  // Confirms that the arm can be hit in its first place, so that the later miss means something.
  ASSERT_TRUE(world().Raycast({{1, 0, 0}, {0, 0, 1}}, 10));
  arm->Node().SetLocalPosition({-1, 0, 0});  // the arm swings round to the other side
  Steps(1);
  // The old place must be empty, so the shape has moved and not been added a second time.
  EXPECT_FALSE(world().Raycast({{1, 0, 0}, {0, 0, 1}}, 10));
  auto hit = world().Raycast({{-1, 0, 0}, {0, 0, 1}}, 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->node, &body->Node());
  // The arm's front face is at 5 - 0.25 = 4.75.
  EXPECT_NEAR(hit->distance, 4.75f, 1e-3f);
  // The centre of mass goes from x = 1 to x = -1 with the arm, and this shift must not leak into
  // the node's position.
  EXPECT_NEAR(body->Node().Position().x, 0, 1e-5f) << "rebuilding the shape does not move the body";
}

TEST_F(PhysicsTest, AStaticColliderPutUnderABodyBecomesPartOfIt) {
  Floor();
  SceneObject* body = Box("Body", {0, 3, 0});
  SceneObject* loose = scene().CreateObject("Loose");
  loose->Node().SetPosition({3, 3, 0});
  // A collider without a body above it is static, so at first it hangs at height 3 while the box
  // starts to fall.
  loose->AddComponent<BoxCollider>();
  Steps(2);
  // From now on there is a body above it, so its static shape has to go and join the box's
  // compound shape.
  loose->Node().SetParent(&body->Node());
  Steps(120);
  EXPECT_NEAR(loose->Node().Position().y, 0.5f, 0.05f) << "it fell with the body";
  // The joined collider does not become a body of its own.
  EXPECT_EQ(world().SimulatedBodyCount(), 1);
}

}  // namespace physics_test
