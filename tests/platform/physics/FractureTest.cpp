// Breaking bodies into fragments with voro++.
#include <cmath>
#include <memory>
#include <optional>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/Fracture.h"
#include "platform/physics/FractureRigid.h"
#include "tests/platform/physics/PhysicsFixture.h"

namespace physics_test {

// One way to break a box: the number of fragments, the box's size before scaling, its turn in
// degrees and the scale of its node.
struct BreakCase {
  const char* name;
  int count;
  Vec3 size;
  Vec3 euler;
  Vec3 scale;
};

class Breaking : public PhysicsTest, public ::testing::WithParamInterface<BreakCase> {
 protected:
  // Makes a box of mass 2, the total the fragments' masses are checked against. The renderer gets
  // the same size as the body, so what is seen and what is simulated agree.
  SceneObject* Breakable(Vec3 pos, const BreakCase& c, int seed) {
    SceneObject* o = Box("Vase", pos, c.size, 2);
    o->Node().SetEulerAngles(c.euler);
    o->Node().SetLocalScale(c.scale);
    o->AddComponent<MeshRenderer>()->Size = c.size;
    auto* f = o->AddComponent<FractureRigid>();
    f->SetFragmentCount(c.count);
    f->SetSeed(seed);
    return o;
  }
};

TEST_P(Breaking, FragmentsFillTheBodyWithinItsBoundsAndShareItsMass) {
  const BreakCase& c = GetParam();
  // Without gravity the body stays where it was put, which the exact comparison of its position at
  // the end relies on.
  world().SetGravity({0, 0, 0});
  SceneObject* o = Breakable({1, 2, 3}, c, 7);
  Steps(1);
  const Vec3 world0 = o->Node().Position();
  // The original's corners give its bounds in world space.
  Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  // The three low bits of i choose the sign on each axis, so 0 to 7 give the eight corners: i = 5,
  // binary 101, is (0.5, -0.5, 0.5).
  for (int i = 0; i < 8; ++i) {
    Vec3 corner{i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f};
    // The corner is brought to the box's size first; the node then adds scale, turn and position.
    // For a turned box the bounds are looser than the box, so the sum of the volumes below has to
    // catch what the bounds let through.
    Vec3 w = o->Node().TransformPoint(Vec3::Scale(corner, c.size));
    lo = {std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z)};
    hi = {std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z)};
  }
  const Vec3 s = c.scale;
  // Scale enters the volume as the product of its three factors: the scaled box has 0.5 * 2 * 1,
  // so its volume stays 1.
  const float volume = c.size.x * c.size.y * c.size.z * s.x * s.y * s.z;

  auto* fr = o->GetComponent<FractureRigid>();
  fr->Initialize();
  ASSERT_TRUE(fr->IsBroken());
  ASSERT_EQ(static_cast<int>(fr->Fragments().size()), c.count);
  EXPECT_FALSE(o->GetComponent<PhysicsBody>()->Enabled()) << "the original body is replaced";
  EXPECT_FALSE(o->GetComponent<MeshRenderer>()->Enabled());
  // The original has left the simulation and each fragment has entered it.
  EXPECT_EQ(world().SimulatedBodyCount(), c.count);

  float volumes = 0, masses = 0;
  for (const auto& ref : fr->Fragments()) {
    SceneObject* f = ref.Get();
    ASSERT_NE(f, nullptr);
    auto* look = f->GetComponent<MeshRenderer>();
    ASSERT_NE(look, nullptr);
    const Mesh* mesh = look->GetMesh();
    ASSERT_NE(mesh, nullptr);
    ASSERT_FALSE(mesh->Empty());
    EXPECT_EQ(look->Shape, MeshShape::Custom);
    const float v = mesh->Volume();
    volumes += v;
    const float m = f->GetComponent<PhysicsBody>()->Mass();
    masses += m;
    // Dividing by the total mass of 2 gives the fragment's share. In the plank, of volume 0.3, a
    // piece of 0.03 must weigh 0.2.
    EXPECT_NEAR(m / 2, v / volume, 1e-3f) << "mass in proportion to volume";
    EXPECT_TRUE(f->GetComponent<PhysicsBody>()->IsSimulated());
    // The original's scale is worked into the fragment's mesh. If the node carried it as well, a
    // piece of the scaled box would be stretched twice.
    EXPECT_NEAR(f->Node().LossyScale().x, 1, 1e-5f);
    for (const Vec3& p : mesh->positions) {
      Vec3 w = f->Node().TransformPoint(p);
      EXPECT_GE(w.x, lo.x - 1e-4f);
      EXPECT_GE(w.y, lo.y - 1e-4f);
      EXPECT_GE(w.z, lo.z - 1e-4f);
      EXPECT_LE(w.x, hi.x + 1e-4f);
      EXPECT_LE(w.y, hi.y + 1e-4f);
      EXPECT_LE(w.z, hi.z + 1e-4f);
    }
  }
  // The pieces may miss or exceed the whole by 2% of its volume. Together with the bounds this
  // rules out gaps and overlaps of any size that changes the sum.
  EXPECT_NEAR(volumes, volume, 0.02f * volume);
  EXPECT_NEAR(masses, 2, 1e-4f);
  EXPECT_EQ(o->Node().Position(), world0);
}

INSTANTIATE_TEST_SUITE_P(Fracture, Breaking,
                         ::testing::Values(BreakCase{"unit_box_in_two", 2, {1, 1, 1}, {}, {1, 1, 1}},
                                           BreakCase{"unit_box", 8, {1, 1, 1}, {}, {1, 1, 1}},
                                           BreakCase{"plank_turned", 16, {2, 0.3f, 0.5f}, {10, 20, 30}, {1, 1, 1}},
                                           BreakCase{"scaled_box", 32, {1, 1, 1}, {0, 0, 45}, {0.5f, 2, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, TheSameSeedGivesTheSameFragmentsAndAnotherSeedOthers) {
  // The eight corners of a unit cube span a volume, so the optional has a value and can be
  // dereferenced directly.
  ConvexHull cube = *ConvexHull::Compute(
      {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f},
       {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}});
  std::string problem;
  auto a = FractureHull(cube, 16, 42, problem);
  auto b = FractureHull(cube, 16, 42, problem);
  auto c = FractureHull(cube, 16, 43, problem);
  ASSERT_EQ(a.size(), 16u);
  ASSERT_EQ(b.size(), a.size());
  bool allSame = true, anyDifferent = false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Compared exactly, without a tolerance: the same hull, count and seed must repeat to the last
    // bit, in the same order.
    allSame &= a[i].centroid == b[i].centroid && a[i].vertices == b[i].vertices && a[i].faces == b[i].faces;
    // Nothing above requires the other seed to give as many fragments, so the index is checked
    // first. One differing centre is enough.
    if (i < c.size()) anyDifferent |= !(a[i].centroid == c[i].centroid);
  }
  EXPECT_TRUE(allSame);
  EXPECT_TRUE(anyDifferent);
}

TEST_F(PhysicsTest, FragmentsCarryOnTheOriginalsMotion) {
  world().SetGravity({0, 0, 0});
  SceneObject* o = Box("Spinner", {0, 0, 0});
  o->AddComponent<FractureRigid>()->SetFragmentCount(6);
  PhysicsBody& body = BodyOf(o);
  body.SetVelocity({2, 0, 0});
  body.SetAngularVelocity({0, 0, 1});
  Steps(1);
  // Read after the step, which has moved and turned the body, and before the break, which takes
  // the original out of the simulation.
  const Vec3 centre = body.WorldCenterOfMass();
  const Vec3 v = body.Velocity(), w = body.AngularVelocity();
  // Makes sure the spin is still there after the step; without it the check below would pass for
  // fragments that ignore rotation.
  ASSERT_GT(w.z, 0.99f);
  o->GetComponent<FractureRigid>()->Initialize();
  ASSERT_EQ(o->GetComponent<FractureRigid>()->Fragments().size(), 6u);
  for (const auto& ref : o->GetComponent<FractureRigid>()->Fragments()) {
    PhysicsBody& f = *ref->GetComponent<PhysicsBody>();
    // A point of a turning rigid body moves at v + w x r. With v = (2, 0, 0) and w = (0, 0, 1), a
    // piece 0.25 above the centre has w x r = (-0.25, 0, 0) and so moves at 1.75 along x.
    Vec3 expect = v + Vec3::Cross(w, f.WorldCenterOfMass() - centre);
    EXPECT_NEAR(Vec3::Distance(f.Velocity(), expect), 0, 1e-4f);
    EXPECT_FLOAT_EQ(f.AngularVelocity().z, w.z);
  }
}

TEST_F(PhysicsTest, ScatterPushesFragmentsAwayFromTheCentreOnTopOfTheMotion) {
  world().SetGravity({0, 0, 0});
  struct Case {
    float scatter;
    float expected;  // the push each fragment gets
  };
  // A negative speed and one that is not a number both count as no scatter. The fragments then
  // keep the plain motion and do not fly inwards or get an unusable velocity.
  for (Case c : {Case{3, 3}, Case{-1, 0}, Case{std::nanf(""), 0}}) {
    SCOPED_TRACE(c.scatter);
    SceneObject* o = Box("Pot", {0, 5, 0}, {1, 2, 1});
    auto* fr = o->AddComponent<FractureRigid>();
    fr->SetFragmentCount(6);
    fr->SetScatterSpeed(c.scatter);
    BodyOf(o).SetVelocity({0, -1, 0});
    Steps(1);
    // Taken after the step and just before the break, so that it is the velocity the fragments
    // inherit. The body does not spin, so there is no turning part to add.
    const Vec3 v = BodyOf(o).Velocity();
    fr->Initialize();
    ASSERT_EQ(fr->Fragments().size(), 6u);
    for (const auto& ref : fr->Fragments()) {
      // The push goes from the object's position towards the fragment's. A piece straight above,
      // with a scatter of 3, goes from about -1 to about 2 upwards.
      Vec3 away = (ref->Node().Position() - o->Node().Position()).Normalized();
      EXPECT_NEAR(Vec3::Distance(ref->GetComponent<PhysicsBody>()->Velocity(), v + away * c.expected), 0, 1e-4f);
    }
    // The next case puts its box in the same place, so this one and its fragments have to be gone
    // first.
    scene().Destroy(o);
    Steps(1);
  }
}

TEST_F(PhysicsTest, FreshSiblingFragmentsIgnoreEachOtherOnlyForAMoment) {
  world().SetGravity({0, 0, 0});
  SceneObject* o = Box("Block", {0, 0, 0});
  auto* fr = o->AddComponent<FractureRigid>();
  fr->SetFragmentCount(8);
  Steps(1);
  fr->Initialize();
  Steps(1);
  // Neighbouring fragments share the faces they were cut along, so they would be in contact from
  // the start if they were not kept apart.
  EXPECT_EQ(world().TouchingPairCount(), 0) << "the first step after the break has no sibling contacts";
  // Nothing has pushed the pieces either. Contacts solved between touching bodies could drive them
  // apart even without gravity.
  for (const auto& ref : fr->Fragments()) EXPECT_LT(ref->GetComponent<PhysicsBody>()->Velocity().Length(), 1e-6f);
  Steps(15);  // past the grace time, still touching: they meet as ordinary bodies
  EXPECT_GT(world().TouchingPairCount(), 0);
}

TEST_F(PhysicsTest, FragmentsOfABoxOnTheFloorComeToRestOnTheFloorAndOnEachOther) {
  Floor();
  // Two units high and centred at 1, so the pillar stands with its base at height 0.
  SceneObject* o = Box("Pillar", {0, 1, 0}, {0.6f, 2, 0.6f});
  auto* fr = o->AddComponent<FractureRigid>();
  fr->SetFragmentCount(6);
  fr->SetSeed(3);
  // Lets the pillar settle on the floor before it breaks; the 300 steps after the break give the
  // pieces time to fall and come to rest.
  Steps(20);
  fr->Initialize();
  Steps(300);
  float top = 0;
  for (const auto& ref : fr->Fragments()) {
    const Mesh* mesh = ref->GetComponent<MeshRenderer>()->GetMesh();
    // Goes through the corners of the meshes and not the centres of the bodies, so a piece that is
    // partly sunk shows too.
    for (const Vec3& p : mesh->positions) {
      Vec3 w = ref->Node().TransformPoint(p);
      EXPECT_GT(w.y, -0.05f) << "nothing sinks through the floor";
      top = std::max(top, w.y);
    }
  }
  EXPECT_GT(top, 0.7f) << "pieces lie on one another, not all through each other at floor level";
}

struct BadBreak {
  const char* name;
  // A plain function pointer, which a lambda converts to only if it captures nothing. It runs
  // after the FractureRigid has been added and so can change its settings.
  void (*make)(SceneObject*);
  const char* expect;
};

class BadBreaks : public PhysicsTest, public ::testing::WithParamInterface<BadBreak> {};

TEST_P(BadBreaks, LogOneErrorNamingTheObjectAndBreakNothing) {
  // Starts from a bare object and not from the fixture's box, so that a case can leave out the
  // body or the collider.
  SceneObject* o = scene().CreateObject("Jar");
  o->Node().SetPosition({0, 2, 0});
  auto* fr = o->AddComponent<FractureRigid>();
  GetParam().make(o);
  Steps(1);
  // The number depends on the case, as some have no body to simulate. It is therefore compared
  // with itself and not with a fixed value.
  const int bodies = world().SimulatedBodyCount();
  // Recording starts after the step, so the single line counted below comes from the break alone.
  ErrorLog errors;
  fr->Initialize();
  ASSERT_EQ(errors.lines.size(), 1u);
  EXPECT_NE(errors.lines[0].find("[FractureRigid.Initialize] Jar:"), std::string::npos) << errors.lines[0];
  EXPECT_NE(errors.lines[0].find(GetParam().expect), std::string::npos) << errors.lines[0];
  EXPECT_FALSE(fr->IsBroken());
  EXPECT_TRUE(fr->Fragments().empty());
  EXPECT_EQ(world().SimulatedBodyCount(), bodies);
  // A break attaches its fragments below the object, so no children means that no half-made pieces
  // were left.
  EXPECT_EQ(o->Node().ChildCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Fracture, BadBreaks,
    ::testing::Values(
        BadBreak{"one_fragment",
                 [](SceneObject* o) {
                   // The body and the collider are in order here, which leaves the count as the
                   // one thing to refuse. One piece would be no break at all.
                   o->AddComponent<PhysicsBody>();
                   o->AddComponent<BoxCollider>();
                   o->GetComponent<FractureRigid>()->SetFragmentCount(1);
                 },
                 "FragmentCount 1"},
        BadBreak{"zero_fragments",
                 [](SceneObject* o) {
                   o->AddComponent<PhysicsBody>();
                   o->AddComponent<BoxCollider>();
                   o->GetComponent<FractureRigid>()->SetFragmentCount(0);
                 },
                 "FragmentCount 0"},
        BadBreak{"too_many",
                 [](SceneObject* o) {
                   o->AddComponent<PhysicsBody>();
                   o->AddComponent<BoxCollider>();
                   o->GetComponent<FractureRigid>()->SetFragmentCount(100000);
                 },
                 "between 2 and 256"},
        BadBreak{"no_body", [](SceneObject* o) { o->AddComponent<BoxCollider>(); }, "no PhysicsBody"},
        BadBreak{"flat_box",
                 [](SceneObject* o) {
                   o->AddComponent<PhysicsBody>();
                   // A height of zero flattens the box to a sheet. Its corners exist but enclose
                   // nothing that could be divided.
                   o->AddComponent<BoxCollider>()->SetSize({1, 0, 1});
                 },
                 "span a volume"},
        BadBreak{"no_shape_at_all", [](SceneObject* o) { o->AddComponent<PhysicsBody>(); }, "(0 points)"},
        BadBreak{"nan_scale",
                 [](SceneObject* o) {
                   o->AddComponent<PhysicsBody>();
                   o->AddComponent<BoxCollider>();
                   // The collider's own size is fine; the bad number comes in through the node's
                   // scale, so checking the collider alone would not find it.
                   o->Node().SetLocalScale({1, std::nanf(""), 1});
                 },
                 "finite"},
        BadBreak{"hidden",
                 [](SceneObject* o) {
                   o->AddComponent<PhysicsBody>();
                   o->AddComponent<BoxCollider>();
                   o->SetActive(false);
                 },
                 "hidden"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, ABreakHappensOnce) {
  SceneObject* o = Box("Once", {0, 2, 0});
  auto* fr = o->AddComponent<FractureRigid>();
  fr->Initialize();
  ASSERT_TRUE(fr->IsBroken());
  const int children = o->Node().ChildCount();
  // A second call adds nothing to the children, so code that may report the same impact twice can
  // call it again.
  fr->Initialize();
  EXPECT_EQ(o->Node().ChildCount(), children);
  // Fragments go with their object.
  scene().Destroy(o);
  Steps(1);
  // The original's body had already been replaced, so a count of zero shows that the fragments'
  // bodies went as well.
  EXPECT_EQ(world().SimulatedBodyCount(), 0);
}

}  // namespace physics_test

namespace physics_test {

// Fragments become collision shapes from their cells' own faces. The shapes must be those
// the fragment's points gave when their hull was taken again: the same volume, centre of
// mass, rounding margin and extent, at scale 1 and under a stretch, for boxes and a wedge
// broken into few and many pieces.
TEST_F(PhysicsTest, AFragmentsShapeFromItsCellIsTheShapeOfItsPointsHull) {
  const std::vector<Vec3> box = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f},
                                 {0.5f, 0.5f, -0.5f},   {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f},
                                 {-0.5f, 0.5f, 0.5f},   {0.5f, 0.5f, 0.5f}};
  std::vector<Vec3> plank, wedge;
  for (const Vec3& p : box) plank.push_back(Vec3::Scale(p, {4, 0.45f, 1.2f}));
  // Leaves out the two corners where both x and y are positive. The six that remain form a prism
  // with a triangular section, half of the 1.6 by 1.2 by 1.2 box.
  for (const Vec3& p : box)
    if (!(p.y > 0 && p.x > 0)) wedge.push_back(Vec3::Scale(p, {1.6f, 1.2f, 1.2f}));
  struct Row {
    const char* name;
    const std::vector<Vec3>* solid;
    int count;
    uint32_t seed;
    int fragments;  // as the hull of the points always gave
  } rows[] = {{"a cube in 8", &box, 8, 1, 8},    {"a cube in 32", &box, 32, 5, 32}, {"a plank in 16", &plank, 16, 2, 16},
              {"a wedge in 12", &wedge, 12, 3, 12}, {"a cube in 96", &box, 96, 9, 96}};
  SceneObject* holder = scene().CreateObject("Shapes");
  // Both colliders describe the same fragment by different routes: one takes over the faces of the
  // cell, the other gets the points and works out the hull itself.
  auto* fromCell = holder->AddComponent<ConvexHullCollider>();
  auto* fromPoints = holder->AddComponent<ConvexHullCollider>();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::optional<ConvexHull> solid = ConvexHull::Compute(*row.solid);
    ASSERT_TRUE(solid);
    std::string problem;
    const std::vector<Fragment> fragments = FractureHull(*solid, row.count, row.seed, problem);
    ASSERT_EQ(static_cast<int>(fragments.size()), row.fragments);
    float total = 0;
    for (size_t i = 0; i < fragments.size(); ++i) {
      const Fragment& f = fragments[i];
      std::optional<ConvexHull> cell = ConvexHull::FromConvex(f.vertices, f.faces);
      ASSERT_TRUE(cell) << "fragment " << i;
      // The tolerance is a share of the fragment's volume, so the small pieces of the cube in 96
      // are held to the same precision as the large ones of the cube in 8.
      EXPECT_NEAR(cell->Volume(), f.volume, 1e-4f * f.volume) << "fragment " << i;
      total += cell->Volume();
      fromCell->SetHull(*cell);
      fromPoints->SetPoints(f.vertices);
      // The second scale differs on each axis. It multiplies volumes by 1.5 * 0.5 * 2 = 1.5 and
      // changes the proportions, which an even scale would not test.
      for (Vec3 scale : {Vec3{1, 1, 1}, Vec3{1.5f, 0.5f, 2}}) {
        Collider::ShapeInfo a, b;
        ASSERT_TRUE(fromCell->CreateShape(scale, a, problem)) << problem;
        ASSERT_TRUE(fromPoints->CreateShape(scale, b, problem)) << problem;
        // CreateShape hands over raw pointers that the caller has to delete; these two take them
        // at once, so a failing check further on does not leak them.
        std::unique_ptr<btCollisionShape> sa(a.shape), sb(b.shape);
        // The cube root turns the volume into a length, so the tolerances follow the fragment's
        // size: for a volume of 0.008 it is 0.2, and the centres may differ by 0.0002.
        const float size = std::cbrt(b.volume);
        // Taking the hull again rounds the points to its own grid: the two agree to a few
        // 1e-4 of the size, the cell and voro++'s volume to 1e-4 (above).
        EXPECT_NEAR(a.volume, b.volume, 1e-3f * b.volume) << "fragment " << i;
        EXPECT_NEAR((a.centroid - b.centroid).Length(), 0, 1e-3f * size) << "fragment " << i;
        EXPECT_NEAR(sa->getMargin(), sb->getMargin(), 1e-4f * size) << "fragment " << i;
        btVector3 loA, hiA, loB, hiB;
        // With the identity transform the box is given in the shape's own frame, so the two
        // extents can be compared directly.
        sa->getAabb(btTransform::getIdentity(), loA, hiA);
        sb->getAabb(btTransform::getIdentity(), loB, hiB);
        EXPECT_NEAR((loA - loB).length() + (hiA - hiB).length(), 0, 1e-3f * size) << "fragment " << i;
      }
    }
    // Summed over the cells before any scale is applied, so it is compared with the solid as it
    // was given.
    EXPECT_NEAR(total, solid->Volume(), 1e-4f * solid->Volume()) << "the cells fill the solid";
  }
}

}  // namespace physics_test
