// Whole-simulation behaviour: resting contact, sleeping, fast bodies and determinism.
#include <cmath>
#include <cstring>

#include "tests/platform/physics/PhysicsFixture.h"

namespace physics_test {

// The flag both chooses the thresholds and states whether the upper box should be asleep at the
// end.
struct RestCase {
  const char* name;
  bool maySleep;
};

class BoxOnBox : public PhysicsTest, public ::testing::WithParamInterface<RestCase> {};

TEST_P(BoxOnBox, RestsWithoutGrowingJitterForTenSeconds) {
  Floor();
  SceneObject* lower = Box("Lower", {0, 0.5f, 0});
  // Resting height is 1.0 + 0.3 = 1.3. It starts 0.22 above that and slightly off centre.
  SceneObject* upper = Box("Upper", {0.1f, 1.52f, 0}, {0.8f, 0.6f, 0.8f});
  if (!GetParam().maySleep) {
    // With both thresholds at 0 the bodies are expected to stay awake, so the solver itself has to
    // keep them still.
    BodyOf(lower).SetSleepThresholds(0, 0);
    BodyOf(upper).SetSleepThresholds(0, 0);
  }
  Steps(50);  // settle for a second
  const Vec3 settled = upper->Node().Position();
  EXPECT_NEAR(settled.y, 1.3f, 0.02f);
  // early and late hold the largest move in a single step during the first and last 50 of the 450
  // steps; drift is the largest distance from the settled place.
  float early = 0, late = 0, drift = 0;
  Vec3 prev = settled;
  for (int i = 0; i < 450; ++i) {
    Steps(1);
    Vec3 p = upper->Node().Position();
    float jitter = Vec3::Distance(p, prev);
    if (i < 50) early = std::max(early, jitter);
    if (i >= 400) late = std::max(late, jitter);
    drift = std::max(drift, Vec3::Distance(p, settled));
    prev = p;
  }
  EXPECT_LT(drift, 1e-3f) << "over ten seconds";
  // A sleeping box may give an early value of exactly 0, so a floor of 1e-6 keeps rounding from
  // failing the comparison.
  EXPECT_LE(late, std::max(early, 1e-6f));
  EXPECT_LT(BodyOf(upper).Velocity().Length(), 1e-3f);
  EXPECT_LT(Quat::Angle(upper->Node().Rotation(), Quat::Identity()), 0.1f);
  EXPECT_EQ(BodyOf(upper).IsSleeping(), GetParam().maySleep);
}

INSTANTIATE_TEST_SUITE_P(Simulation, BoxOnBox,
                         ::testing::Values(RestCase{"sleeping_allowed", true}, RestCase{"always_awake", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, ASlowlyTippingTallBoxTopplesInsteadOfFallingAsleep) {
  Floor();
  SceneObject* tower = Box("Tower", {0, 1.5f, 0}, {0.4f, 3, 0.4f});
  // Just past balance: a fraction of a degree, turning about its bottom edge.
  const float balance = std::atan2(0.2f, 1.5f) * kRad2Deg;
  // The balance angle is atan(0.2 / 1.5), about 7.6 degrees. The extra 0.3 makes the fall start so
  // slowly that a check on speed alone could take it for rest.
  tower->Node().RotateAround({0.2f, 0, 0}, {0, 0, 1}, -(balance + 0.3f));
  Steps(400);
  // The centre is at 1.5 when upright and at 0.2 when lying on a side.
  EXPECT_LT(tower->Node().Position().y, 0.5f) << "it lies on the floor";
}

// A shot at the wall: size is the sphere's diameter or the cube's edge.
struct FastCase {
  const char* name;
  bool sphere;
  float size;
  float speed;
};

class ThinWall : public PhysicsTest, public ::testing::WithParamInterface<FastCase> {};

TEST_P(ThinWall, StopsFastSmallBodiesFromTunnelling) {
  const FastCase& c = GetParam();
  world().SetGravity({0, 0, 0});
  SceneObject* wall = scene().CreateObject("Wall");
  wall->Node().SetPosition({2, 0, 0});
  // Much thinner than one step's travel: at 40 units a second the marble covers 0.8 in a fiftieth
  // of a second, 16 times the wall's thickness.
  wall->AddComponent<BoxCollider>()->SetSize({0.05f, 3, 3});
  SceneObject* shot = scene().CreateObject("Shot");
  auto* body = shot->AddComponent<PhysicsBody>();
  if (c.sphere) shot->AddComponent<SphereCollider>()->SetRadius(c.size * 0.5f);
  else shot->AddComponent<BoxCollider>()->SetSize({c.size, c.size, c.size});
  body->SetVelocity({c.speed, 0, 0});
  Steps(30);
  EXPECT_LT(shot->Node().Position().x, 2) << "it went through the wall";
}

INSTANTIATE_TEST_SUITE_P(Simulation, ThinWall,
                         ::testing::Values(FastCase{"marble", true, 0.1f, 40}, FastCase{"pebble", false, 0.2f, 60},
                                           FastCase{"flick", true, 0.3f, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// Folds the exact bits of v into h, lowest byte first. Shifting the value, not reading memory
// bytes, keeps the order the same on any machine. The result depends on the order of the calls.
uint64_t Mix(uint64_t h, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  for (int i = 0; i < 4; ++i) {
    h ^= (bits >> (8 * i)) & 0xFF;
    h *= 1099511628211ull;
  }
  return h;
}

// Builds a fixed heap of bodies, lets it settle and hashes every body's state.
uint64_t SettleAndHash(float nudge) {
  // Each run has an engine of its own, so no bodies carry over from the run before.
  Engine engine;
  Scene& scene = engine.ActiveScene();
  SceneObject* floor = scene.CreateObject("Floor");
  floor->Node().SetPosition({0, -0.5f, 0});
  floor->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
  std::vector<SceneObject*> objects;
  for (int i = 0; i < 12; ++i) {
    SceneObject* o = scene.CreateObject("Body" + std::to_string(i));
    // Three columns with heights 0.9 apart, so the bodies fall onto one another. The nudge moves
    // only body 5, from x = 0.7.
    o->Node().SetPosition({(i % 3) * 0.7f - 0.7f + (i == 5 ? nudge : 0), 0.6f + i * 0.9f, (i % 2) * 0.3f});
    o->Node().SetEulerAngles({i * 7.0f, i * 13.0f, i * 5.0f});
    o->AddComponent<PhysicsBody>()->SetMass(1 + i % 3);
    // Bodies 3, 7 and 11 are spheres, the rest boxes.
    if (i % 4 == 3) o->AddComponent<SphereCollider>()->SetRadius(0.35f);
    else o->AddComponent<BoxCollider>()->SetSize({0.6f, 0.5f, 0.7f});
    objects.push_back(o);
  }
  for (int i = 0; i < 200; ++i) engine.Tick(Time::kFixedDeltaTime);
  uint64_t h = 1469598103934665603ull;
  for (SceneObject* o : objects) {
    Vec3 p = o->Node().Position();
    Quat q = o->Node().Rotation();
    Vec3 v = o->GetComponent<PhysicsBody>()->Velocity();
    // Bodies go in by order of creation, ten numbers each, so a difference in any one of them can
    // change the hash.
    for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w, v.x, v.y, v.z}) h = Mix(h, f);
  }
  return h;
}

}  // namespace

// Needs no fixture, as each call builds its own engine. The nudged run guards against a hash that
// would come out equal for any scene.
TEST(PhysicsDeterminism, TheSameSceneSettlesToTheSameStateEveryRun) {
  const uint64_t first = SettleAndHash(0);
  EXPECT_EQ(SettleAndHash(0), first);
  EXPECT_EQ(SettleAndHash(0), first);
  EXPECT_NE(SettleAndHash(0.001f), first) << "the hash sees a millimetre";
}

}  // namespace physics_test
