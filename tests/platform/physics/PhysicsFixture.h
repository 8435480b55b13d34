#pragma once
// A headless engine with a physics world, and helpers to build simple bodies.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/app/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/CollisionMatrix.h"
#include "platform/physics/Contact.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/MeshRenderer.h"
#include "support/LogCapture.h"

namespace physics_test {

using namespace platform;

using ErrorLog = poise_test::ErrorLines;

// Records every contact begin it is told about.
class ContactProbe : public Component {
 public:
  struct Seen {
    SceneObject* other;
    PhysicsBody* body;
    std::vector<ContactPoint> points;
  };
  void OnContactBegin(const Contact& c) override { seen.push_back({c.object, c.body, c.points}); }
  int CountWith(const SceneObject* other) const {
    int n = 0;
    for (auto& s : seen) n += s.other == other;
    return n;
  }
  std::vector<Seen> seen;
};

class PhysicsTest : public ::testing::Test {
 protected:
  static constexpr float kDt = Time::kFixedDeltaTime;

  // The matrix is process-wide: leave it as found.
  void TearDown() override { CollisionMatrix::Reset(); }

  Engine engine;
  Scene& scene() { return engine.ActiveScene(); }
  PhysicsWorld& world() { return scene().System<PhysicsWorld>(); }

  // One fixed step per frame.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) engine.Tick(kDt);
  }

  SceneObject* Box(const std::string& name, Vec3 pos, Vec3 size = {1, 1, 1}, float mass = 1) {
    SceneObject* o = scene().CreateObject(name);
    o->Node().SetPosition(pos);
    o->AddComponent<PhysicsBody>()->SetMass(mass);
    o->AddComponent<BoxCollider>()->SetSize(size);
    return o;
  }
  // A static box whose top face is at y = 0.
  SceneObject* Floor(Vec3 size = {40, 1, 40}) {
    SceneObject* o = scene().CreateObject("Floor");
    o->Node().SetPosition({0, -size.y * 0.5f, 0});
    o->AddComponent<BoxCollider>()->SetSize(size);
    return o;
  }
  static PhysicsBody& BodyOf(SceneObject* o) { return *o->GetComponent<PhysicsBody>(); }
};

}  // namespace physics_test
