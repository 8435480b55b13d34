#pragma once
// Stage play for the benchmarks: the in-game scene, its lobby left for the listed stage with
// the most objects, played up to where the player arranges them (StageInPlay); and the same
// bodies rebuilt on bare Bullet (BareStage).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <nlohmann/json.hpp>

#include "bench/BareBullet.h"
#include "platform/app/Engine.h"
#include "platform/camera/Camera.h"
#include "platform/app/FrameServices.h"
#include "platform/app/SceneCatalog.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/CollisionMatrix.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/resources/Resources.h"
#include "platform/resources/Template.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiRect.h"
#include "input/TouchController_WithStage.h"
#include "scene/IngameSceneMain.h"
#include "scene/StateMachine_IngameWithStage.h"
#include "scene/UserDataManager.h"
#include "stage/StageSettings.h"

namespace poise_bench {


constexpr float kFrame = 1.0f / 60.0f;

// The listed stage with the most objects, and its place in the list.
struct Busiest {
  int id = -1, index = -1;
  size_t objects = 0;
};

inline Busiest FindBusiestStage() {
  Busiest best;
  auto settings = StageSettings::Get();
  if (!settings) return best;
  const std::vector<int>& ids = settings->StageIds();
  for (size_t i = 0; i < ids.size(); ++i) {
    auto tmpl = platform::Resources::Load<platform::Template>(StageSettings::StagePath(ids[i]));
    if (!tmpl || !tmpl->Description().contains("components")) continue;
    for (const auto& c : tmpl->Description()["components"])
      if (c.value("type", "") == "BalancingStage" && c.contains("_balancingObjects") &&
          c["_balancingObjects"].size() > best.objects)
        best = {ids[i], static_cast<int>(i), c["_balancingObjects"].size()};
  }
  return best;
}

// The in-game scene, its lobby left for the busiest stage, played up to the point where
// the player arranges the objects.
class StageInPlay {
 public:
  explicit StageInPlay(const std::filesystem::path& root = POISE_SOURCE_DIR "/content")
      : engine({.headless = true}), services(engine) {
    platform::Resources::SetRoot(root);
    platform::Log::SetStderr(false);
    stage = FindBusiestStage();
    UserDataManager& progress = UserDataManager::Of(engine);
    progress.Init();
    for (int i = 0; i < stage.index; ++i) progress.ClearStage();
    catalog.Load();
    catalog.Install(engine);
    engine.LoadSceneNow(1);
    engine.RunFrames(3);
    auto* main = engine.ActiveScene().FindComponent<IngameSceneMain>();
    if (!main) return;
    main->IngameSceneUI()->LobbyUI()->BTN_TabToStart->SimulateClick();
    machine = static_cast<IngameScene::StateMachine_IngameWithStage*>(
        main->FindStateMachine(EIngameSceneState::IngameWithStage));
    platform::SceneObject* bottom = engine.ActiveScene().Find("UI/Ingame/OBJ_BottomUI");
    auto ready = [&] { return Stage() && bottom && bottom->ActiveInHierarchy(); };
    for (int i = 0; i < 1200 && !ready(); ++i) engine.Tick(kFrame);
    playing = bottom && bottom->ActiveInHierarchy() && Stage() && Stage()->Id() == stage.id;
  }
  ~StageInPlay() {
    platform::Input::Reset();
    platform::Log::SetStderr(true);
    platform::Resources::SetRoot(POISE_SOURCE_DIR "/content");
  }
  BalancingStage* Stage() const { return machine ? machine->CurrentStage() : nullptr; }

  // A finger down on the first object's centre handle, held a few frames.
  bool Hold() {
    BObjHUD* hud = Stage()->HUDs().empty() ? nullptr : Stage()->HUDs()[0].Get();
    if (!hud || !hud->Center()) return false;
    finger = hud->Center()->GetComponent<platform::UiRect>()->OnScreen().Center();
    platform::Input::Push({platform::TouchEvent::Kind::Down, 0, finger});
    engine.RunFrames(3);
    return TouchController_WithStage::Of(engine.ActiveScene()) && Stage()->BalancingObjects()[0]->PhysicState() ==
                                                        EBObjPhysicState::Ingame;
  }
  // The finger drawn straight up the screen over some frames, the held object with it; the
  // back and forth of MoveFrame is about the new place.
  void Lift(float pixels, int frames) {
    for (int i = 1; i <= frames; ++i) {
      platform::Input::Push({platform::TouchEvent::Kind::Move, 0, {finger.x, finger.y - pixels * static_cast<float>(i) / static_cast<float>(frames)}});
      engine.Tick(kFrame);
    }
    finger.y -= pixels;
  }
  // One frame with the finger a little further along, back and forth.
  void MoveFrame() {
    step = NextStep(step);
    platform::Input::Push({platform::TouchEvent::Kind::Move, 0, FingerAt(step)});
    engine.Tick(kFrame);
  }
  static int NextStep(int s) { return s >= 40 ? -40 : s + 1; }
  // Where the finger is at each place of its path (-40 to 40).
  platform::Vec2 FingerAt(int s) const { return {finger.x + 3.0f * static_cast<float>(std::abs(s)) - 60, finger.y}; }
  // The ray the touch controller casts at each place of the finger's path (from and to, as
  // its raycast cuts it), indexed by place + 40, and the layers it meets; empty when there
  // is no controller or camera.
  struct HoldRay {
    btVector3 from, to;
  };
  std::vector<HoldRay> HoldPath(int& layerMask) const {
    std::vector<HoldRay> path;
    platform::Scene& scene = const_cast<platform::Engine&>(engine).ActiveScene();
    TouchController_WithStage* tc = TouchController_WithStage::Current(scene);
    platform::Camera* camera = platform::Camera::MainOf(scene);
    if (!tc || !camera) return path;
    layerMask = tc->PickingLayerMask();
    for (int s = -40; s <= 40; ++s) {
      const platform::Vec2 f = FingerAt(s);
      const platform::Ray ray = camera->ScreenPointToRay({f.x, f.y, 0});
      const platform::Vec3 dir = ray.direction.Normalized();
      const platform::Vec3 to = ray.origin + dir * TouchController_WithStage::kMaxRayDistance;
      path.push_back({btVector3(ray.origin.x, ray.origin.y, ray.origin.z), btVector3(to.x, to.y, to.z)});
    }
    return path;
  }

  platform::Engine engine;
  platform::FrameServices services;
  platform::SceneCatalog catalog;
  Busiest stage;
  IngameScene::StateMachine_IngameWithStage* machine = nullptr;
  bool playing = false;
  platform::Vec2 finger;
  int step = 0;
};

// Every simulated body of the scene in play, rebuilt on Bullet with the engine's own shapes
// and the settings the engine gives them (drag, gravity, continuous collision, friction and
// bounciness, kinematic bodies kept awake; one collider is the body's shape itself, several
// a compound); colliders without a body are static.
struct BareStage : poise_bench::BareBulletWorld {
  btRigidBody* held = nullptr;
  btTransform heldOffset;  // the held body's frame in its node's

  static btTransform Pose(const platform::SceneNode& n) {
    platform::Vec3 p = n.Position();
    platform::Quat q = n.Rotation();
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
  }
  static float MinHalfExtent(const btCollisionShape& shape) {
    btVector3 lo, hi;
    shape.getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 h = (hi - lo) * 0.5f;
    return std::min({h.x(), h.y(), h.z()});
  }

  // As the engine's, two bodies that cannot move are never a pair.
  struct MovingPairsOnly : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
          !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
      return !(static_cast<btCollisionObject*>(p0->m_clientObject)->isStaticOrKinematicObject() &&
               static_cast<btCollisionObject*>(p1->m_clientObject)->isStaticOrKinematicObject());
    }
  } filter;

  explicit BareStage(platform::Scene& scene, const platform::PhysicsBody* heldBody) {
    world.getPairCache()->setOverlapFilterCallback(&filter);
    // Colliders grouped by the body that carries them (null: static).
    std::vector<std::pair<const platform::PhysicsBody*, std::vector<const platform::Collider*>>> groups;
    for (const platform::Collider* c : scene.FindComponents<platform::Collider>()) {
      const platform::PhysicsBody* body = c->GetComponentInParent<platform::PhysicsBody>();
      if (body && (!body->IsSimulated() || !body->DetectCollisions())) continue;
      auto it = std::find_if(groups.begin(), groups.end(), [&](auto& g) { return g.first == body && body; });
      if (it == groups.end()) groups.push_back({body, {c}});
      else it->second.push_back(c);
    }
    for (auto& [body, colliders] : groups) {
      const platform::SceneNode& owner = body ? body->Node() : colliders[0]->Node();
      std::vector<std::pair<btCollisionShape*, btTransform>> parts;
      float minHalf = 1e30f;
      for (const platform::Collider* c : colliders) {
        platform::Collider::ShapeInfo info;
        std::string problem;
        if (!c->CreateShape(c->Node().LossyScale(), info, problem)) continue;
        shapes.emplace_back(info.shape);
        btTransform local = Pose(owner).inverse() * Pose(c->Node()) *
                            btTransform(btQuaternion::getIdentity(),
                                        btVector3(c->Center().x + info.centroid.x, c->Center().y + info.centroid.y,
                                                  c->Center().z + info.centroid.z));
        parts.push_back({info.shape, local});
        minHalf = std::min(minHalf, MinHalfExtent(*info.shape));
      }
      if (parts.empty()) continue;
      btCollisionShape* shape = parts[0].first;
      btTransform offset = parts[0].second;
      if (parts.size() > 1) {
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(parts.size()));
        for (auto& [child, local] : parts) compound->addChildShape(local, child);
        shape = compound.get();
        offset.setIdentity();
        shapes.push_back(std::move(compound));
      }
      const bool kinematic = body && body->IsKinematic();
      const bool dynamic = body && !kinematic;
      const float mass = dynamic ? body->Mass() : 0;
      btVector3 inertia(0, 0, 0);
      if (mass > 0) shape->calculateLocalInertia(mass, inertia);
      btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, shape, inertia);
      auto rb = std::make_unique<btRigidBody>(ci);
      rb->setWorldTransform(Pose(owner) * offset);
      rb->setFriction(colliders[0]->Friction());
      rb->setRestitution(colliders[0]->Bounciness());
      if (kinematic) {
        rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        rb->forceActivationState(DISABLE_DEACTIVATION);
      }
      if (dynamic) {
        rb->setSleepingThresholds(s.linearSleepThreshold, s.angularSleepThreshold);
        const platform::Freeze f = body->Constraints();
        auto axis = [&](platform::Freeze a) { return platform::Any(f & a) ? 0.0f : 1.0f; };
        rb->setLinearFactor(btVector3(axis(platform::Freeze::PositionX), axis(platform::Freeze::PositionY),
                                      axis(platform::Freeze::PositionZ)));
        rb->setAngularFactor(btVector3(axis(platform::Freeze::RotationX), axis(platform::Freeze::RotationY),
                                       axis(platform::Freeze::RotationZ)));
        rb->setCcdMotionThreshold(minHalf * s.ccdMotionFraction);
        rb->setCcdSweptSphereRadius(minHalf * s.ccdSphereFraction);
        world.drags.push_back({rb.get(), body->Drag(), body->AngularDrag()});
      }
      // The engine's layers: a body meets the layers the collision matrix lets it meet.
      const int layer = (body ? body->GetObject() : colliders[0]->GetObject()).Layer();
      world.addRigidBody(rb.get(), static_cast<int>(1u << layer), static_cast<int>(platform::CollisionMatrix::MaskFor(layer)));
      if (dynamic && !body->UseGravity()) rb->setGravity(btVector3(0, 0, 0));
      if (body == heldBody) {
        held = rb.get();
        heldOffset = offset;
      }
      bodies.push_back(std::move(rb));
    }
  }
  // As many fixed steps as the engine's clock gives a frame of kFrame (the same sums, in
  // double, with the same hair of tolerance).
  int Steps() {
    accumulated += static_cast<double>(kFrame);
    int steps = 0;
    while (accumulated + 1e-7 >= static_cast<double>(platform::Time::kFixedDeltaTime) &&
           steps < platform::Time::kMaxFixedStepsPerFrame) {
      accumulated -= static_cast<double>(platform::Time::kFixedDeltaTime);
      ++steps;
    }
    if (accumulated < 0) accumulated = 0;
    return steps;
  }
  // The nearest hit of a ray on the given layers, as the engine's raycast takes it.
  struct LayerRay : btCollisionWorld::ClosestRayResultCallback {
    LayerRay(const btVector3& from, const btVector3& to, int mask) : ClosestRayResultCallback(from, to), layers(mask) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return (proxy->m_collisionFilterGroup & layers) != 0; }
    int layers;
  };
  // One frame: at each fixed step the ray under the finger cast, and the held body's node
  // put at its hit (x and y; z kept), as the controller does every step; then the world
  // stepped at the engine's fixed step.
  void FrameTo(const btVector3& from, const btVector3& to, int layerMask) {
    for (int steps = Steps(); steps > 0; --steps) {
      if (held) {
        LayerRay ray(from, to, layerMask);
        world.rayTest(from, to, ray);
        if (ray.hasHit()) {
          btTransform node = held->getWorldTransform() * heldOffset.inverse();
          node.setOrigin(btVector3(ray.m_hitPointWorld.x(), ray.m_hitPointWorld.y(), node.getOrigin().z()));
          Place(node * heldOffset);
        }
      }
      world.stepSimulation(platform::Time::kFixedDeltaTime, 0, platform::Time::kFixedDeltaTime);
    }
  }
  // One frame: the held body moved by dx at each fixed step.
  void Frame(float dx) {
    for (int steps = Steps(); steps > 0; --steps) {
      if (held) {
        btTransform t = held->getWorldTransform();
        t.setOrigin(t.getOrigin() + btVector3(dx, 0, 0));
        Place(t);
      }
      world.stepSimulation(platform::Time::kFixedDeltaTime, 0, platform::Time::kFixedDeltaTime);
    }
  }
  // The held body placed by hand, as the engine places a body whose node was moved.
  void Place(const btTransform& t) {
    btVector3 lo0, hi0, lo1, hi1;
    held->getAabb(lo0, hi0);
    held->setCenterOfMassTransform(t);
    held->activate(true);
    world.updateSingleAabb(held);
    // A body placed by hand wakes what lies about its old and new place, as the
    // engine's does: one resting on it would otherwise stay asleep in the air.
    held->getAabb(lo1, hi1);
    lo0.setMin(lo1);
    hi0.setMax(hi1);
    const btVector3 pad(0.05f, 0.05f, 0.05f);
    broadphase.aabbTest(lo0 - pad, hi0 + pad, waker);
  }
  double accumulated = 0;
  struct Waker : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
      auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (o && !o->isStaticOrKinematicObject() && !o->isActive()) o->activate(true);
      return true;
    }
  } waker;

  int Awake() const {
    int n = 0;
    for (const auto& b : bodies) n += !b->isStaticOrKinematicObject() && b->isActive();
    return n;
  }
  // Pairs of bodies with a contact point within the engine's contact distance.
  int TouchingPairs() {
    std::vector<std::pair<const void*, const void*>> pairs;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      bool touch = false;
      for (int k = 0; k < m->getNumContacts(); ++k) touch |= m->getContactPoint(k).getDistance() <= s.contactDistance;
      if (touch) pairs.push_back(std::minmax<const void*>(m->getBody0(), m->getBody1()));
    }
    std::sort(pairs.begin(), pairs.end());
    return static_cast<int>(std::unique(pairs.begin(), pairs.end()) - pairs.begin());
  }
};


}  // namespace poise_bench
