// The physics room against bare Bullet doing the same work, in one run:
//   BM_PhysicsPoise/N      N boxes dropped in stacks onto a floor, 250 fixed steps through the
//                          engine (scene objects, components, node sync, contact dispatch);
//   BM_PhysicsBareBullet/N the same boxes straight on Bullet with the same solver settings.
// Goal: Poise / Bare <= 1.15 at N = 64 and 512.
//   BM_Fracture/K          a unit box broken into K fragments, including the first physics
//                          step after the swap. Goal: under 2 ms at K = 16.
#include <algorithm>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include "bench/BareBullet.h"
#include "platform/app/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Contact.h"
#include "platform/physics/FractureRigid.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsWorld.h"

namespace {

constexpr int kSteps = 250;
constexpr float kDt = platform::Time::kFixedDeltaTime;

// Where box i of n starts: columns of eight on a grid, each box a little above the last.
platform::Vec3 StackSlot(int i, int n) {
  const int columns = std::max(1, n / 8);
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(columns))));
  const int column = i / 8, level = i % 8;
  const float x = static_cast<float>(column % side) * 1.5f + (level % 2) * 0.05f;
  const float z = static_cast<float>(column / side) * 1.5f;
  return {x, 0.55f + static_cast<float>(level) * 1.05f, z};
}

class ContactCounter : public platform::Component {
 public:
  void OnContactBegin(const platform::Contact& c) override { points += static_cast<int>(c.points.size()); }
  int points = 0;
};

// A static floor of `width` × `width` whose top face is at y = 0.
void AddFloor(platform::Scene& scene, float width) {
  platform::SceneObject* floor = scene.CreateObject("Floor");
  floor->Node().SetPosition({0, -0.5f, 0});
  floor->AddComponent<platform::BoxCollider>()->SetSize({width, 1, width});
}

void BM_PhysicsPoise(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  int64_t contacts = 0;
  int asleep = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<platform::Engine>();
    platform::Scene& scene = engine->ActiveScene();
    AddFloor(scene, 200);
    std::vector<ContactCounter*> counters;
    std::vector<platform::PhysicsBody*> bodies;
    for (int i = 0; i < n; ++i) {
      platform::SceneObject* o = scene.CreateObject("Box");
      o->Node().SetPosition(StackSlot(i, n));
      bodies.push_back(o->AddComponent<platform::PhysicsBody>());
      o->AddComponent<platform::BoxCollider>();
      counters.push_back(o->AddComponent<ContactCounter>());
    }
    state.ResumeTiming();
    for (int s = 0; s < kSteps; ++s) engine->Tick(kDt);
    state.PauseTiming();
    for (auto* c : counters) contacts += c->points;
    asleep = 0;
    for (auto* b : bodies) asleep += b->IsSleeping();
    engine.reset();
    state.ResumeTiming();
  }
  state.counters["boxes"] = n;
  state.counters["contact_points_heard"] = static_cast<double>(contacts) / static_cast<double>(state.iterations());
  state.counters["asleep_at_end"] = asleep;  // the same as the bare run's: the same work was done
}
BENCHMARK(BM_PhysicsPoise)->Arg(8)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);

struct BareWorld : poise_bench::BareBulletWorld {
  void Add(btVector3 half, btVector3 at, float mass) {
    auto shape = std::make_unique<btBoxShape>(half);
    shape->setMargin(std::min(0.04f, 0.2f * half[half.minAxis()]));  // as our box colliders do
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, shape.get(), inertia);
    auto body = std::make_unique<btRigidBody>(ci);
    body->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    body->setFriction(s.defaultFriction);
    if (mass > 0) {
      // Our default angular drag of 0.05 per second, in Bullet's own damping law.
      body->setDamping(0, 0.05f);
      body->setSleepingThresholds(s.linearSleepThreshold, s.angularSleepThreshold);
      const float minHalf = half[half.minAxis()];
      body->setCcdMotionThreshold(minHalf * s.ccdMotionFraction);
      body->setCcdSweptSphereRadius(minHalf * s.ccdSphereFraction);
    }
    world.addRigidBody(body.get());
    shapes.push_back(std::move(shape));
    bodies.push_back(std::move(body));
  }
};

void BM_PhysicsBareBullet(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  int asleep = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto bare = std::make_unique<BareWorld>();
    bare->Add(btVector3(100, 0.5f, 100), btVector3(0, -0.5f, 0), 0);
    for (int i = 0; i < n; ++i) {
      platform::Vec3 p = StackSlot(i, n);
      bare->Add(btVector3(0.5f, 0.5f, 0.5f), btVector3(p.x, p.y, p.z), 1);
    }
    state.ResumeTiming();
    for (int s = 0; s < kSteps; ++s) bare->world.stepSimulation(kDt, 0, kDt);
    state.PauseTiming();
    asleep = 0;
    for (size_t b = 1; b < bare->bodies.size(); ++b) asleep += !bare->bodies[b]->isActive();
    bare.reset();
    state.ResumeTiming();
  }
  state.counters["boxes"] = n;
  state.counters["asleep_at_end"] = asleep;
}
BENCHMARK(BM_PhysicsBareBullet)->Arg(8)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);

void BM_Fracture(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  int seed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<platform::Engine>();
    platform::Scene& scene = engine->ActiveScene();
    AddFloor(scene, 20);
    platform::SceneObject* box = scene.CreateObject("Box");
    box->Node().SetPosition({0, 0.5f, 0});
    box->AddComponent<platform::PhysicsBody>();
    box->AddComponent<platform::BoxCollider>();
    auto* fracture = box->AddComponent<platform::FractureRigid>();
    fracture->SetFragmentCount(k);
    fracture->SetSeed(seed++);
    for (int i = 0; i < 3; ++i) engine->Tick(kDt);
    state.ResumeTiming();
    fracture->Initialize();
    engine->Tick(kDt);  // the first physics step after the swap
    state.PauseTiming();
    if (static_cast<int>(fracture->Fragments().size()) != k) state.SkipWithError("wrong fragment count");
    engine.reset();
    state.ResumeTiming();
  }
  state.counters["fragments"] = k;
}
BENCHMARK(BM_Fracture)->Arg(8)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
