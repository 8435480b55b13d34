#pragma once
// Private to the physics room: the Bullet world behind PhysicsWorld and the records that
// tie components to Bullet objects. Nothing outside platform/physics includes this.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/math/Quat.h"
#include "platform/math/Vec.h"
#include "platform/physics/Contact.h"
#include "platform/physics/Fracture.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Ref.h"

namespace platform {

class Collider;
class Joint;
class PhysicsBody;

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform Frame(Vec3 p, Quat q) { return btTransform(ToBt(q), ToBt(p)); }
bool IsFinite(const btTransform& t);

// True when the object or one of its ancestors is waiting to be destroyed.
bool Doomed(const SceneObject& object);

struct Material {
  float friction = 0.6f;
  float bounciness = 0;
};

// One Bullet object: a PhysicsBody (with all its colliders) or one static collider.
struct BodyRecord {
  PhysicsBody* body = nullptr;          // null for a static collider
  Collider* staticCollider = nullptr;   // set for a static collider
  SceneObject* object = nullptr;
  SceneNode* node = nullptr;
  std::unique_ptr<btRigidBody> rb;
  std::unique_ptr<btCollisionShape> shape;
  std::vector<std::unique_ptr<btCollisionShape>> childShapes;
  std::vector<Collider*> colliders;  // bodies only, in the order they joined
  std::vector<Material> materials;   // one per compound child, or one
  btTransform principal = btTransform::getIdentity();  // centre-of-mass frame in the node frame
  btTransform principalInverse = btTransform::getIdentity();
  btVector3 unitInertia{0, 0, 0};  // local inertia per unit of mass
  float minHalfExtent = 0;
  bool principalIdentity = true;
  bool wasActive = false;
  // Where the node stood when the physics last wrote or read it.
  Vec3 lastPos;
  Quat lastRot;
  Vec3 lastScale{1, 1, 1};
  unsigned lastVersion = ~0u;
  const SceneNode* lastParent = nullptr;
  // The nodes between each child collider and the body's node, with the versions they had
  // when the shape was built: a change there moves a collider within its body.
  std::vector<std::pair<const SceneNode*, unsigned>> shapePath;
  int id = 0;
  int layer = 0;
  int fragmentGroup = 0;
  size_t index = 0;  // in PhysicsWorldImpl::records
  bool inWorld = false;
  bool shapeDirty = true;
  bool failed = false;
  bool poseErrorLogged = false;
  // The scene's StructureVersion when the object was last found not doomed: a destroy
  // request or a new parent changes the version, so until then it is not doomed either.
  uint64_t aliveAt = 0;
  bool restartContacts = false;  // its touching pairs begin again at the next collection
  bool IsStatic() const { return body == nullptr; }
};

struct JointRecord {
  Joint* joint = nullptr;
  std::unique_ptr<btTypedConstraint> constraint;
  BodyRecord* a = nullptr;
  BodyRecord* b = nullptr;  // null when tied to the world
  bool dirty = true;
  bool failed = false;
};

struct PhysicsWorldImpl;

// Bullet's world with our drag law between solving and integrating.
class DragWorld : public btDiscreteDynamicsWorld {
 public:
  DragWorld(btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s, btCollisionConfiguration* c)
      : btDiscreteDynamicsWorld(d, b, s, c) {}

 protected:
  void integrateTransforms(btScalar timeStep) override;
};

// Layers, detection flags and fresh fragments decide which pairs the broadphase keeps.
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct ContactEvent {
  Ref<SceneObject> first, second;
  Contact forFirst;   // describes `second`
  Contact forSecond;  // describes `first`
};

struct FragmentGroup {
  int id = 0;
  std::vector<BodyRecord*> members;
  int stepsLeft = 0;
};

// Bullet's default pools hold 4096 contact manifolds and as many collision algorithms, about
// 4 MB that are all written when the world is made; a stage's few dozen bodies (and their
// fragments) need a few hundred at the most, and past a pool Bullet takes from the heap.
inline btDefaultCollisionConstructionInfo CollisionPools() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 512;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
  return info;
}

struct PhysicsWorldImpl {
  PhysicsWorldImpl(PhysicsWorld& owner, Scene& scene);
  ~PhysicsWorldImpl();

  PhysicsWorld& owner;
  Scene& scene;
  PhysicsSettings settings;
  btDefaultCollisionConfiguration config{CollisionPools()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  PairFilter filter;
  std::unique_ptr<DragWorld> world;
  std::unique_ptr<btRigidBody> fixedBody;  // the world side of joints without a connected body

  std::vector<std::unique_ptr<BodyRecord>> records;
  std::vector<Collider*> colliders;
  std::vector<std::unique_ptr<JointRecord>> joints;
  std::vector<FragmentGroup> fragmentGroups;
  FractureScratch fractureScratch;
  ConvexClipper clipper;  // for the hull colliders' shapes
  bool topologyDirty = false;
  bool buildsPending = false;
  bool jointsPending = false;
  int nextId = 1;
  int nextGroup = 1;
  unsigned matrixVersion = 0;
  float lastDt = 0.02f;

  // Contact bookkeeping, reused from step to step.
  struct PairEntry {
    uint64_t key;
    int manifold;
    bool operator<(const PairEntry& o) const { return key != o.key ? key < o.key : manifold < o.manifold; }
  };
  std::vector<PairEntry> pairs;
  std::vector<uint64_t> touching, touchingNext;
  // Contact-begin events of the last step: the first `eventCount` of a pool whose entries
  // (and their point lists) are reused, so a step allocates nothing once it has seen as
  // many contacts before. `dispatching` is the pool being handed out.
  std::vector<ContactEvent> events, dispatching;
  size_t eventCount = 0;
  int dispatchDepth = 0;
  std::vector<BodyRecord*> scratch;

  // Registration (PhysicsRegistry.cpp).
  void Register(PhysicsBody& b);
  void Unregister(PhysicsBody& b);
  void Register(Collider& c);
  void Unregister(Collider& c);
  void ColliderChanged(Collider& c);
  void Register(Joint& j);
  void Unregister(Joint& j);
  void JointChanged(Joint& j);
  void BodyModeChanged(PhysicsBody& b);      // kinematic or collision detection
  void BodySettingsChanged(PhysicsBody& b);  // gravity, factors, sleeping, mass
  BodyRecord* NewRecord();
  void DestroyRecord(BodyRecord* r);
  void ForgetJointsOf(BodyRecord* r);
  void LeaveFragmentGroup(BodyRecord* r);
  // The live Bullet body after bringing everything pending into the world; null when the
  // body is not simulated.
  btRigidBody* Live(PhysicsBody& b);
  int MakeFragmentGroup(const std::vector<PhysicsBody*>& bodies);
  // The motion of a body already in the world, without building anything pending; false
  // (and zero motion) when it is not simulated yet.
  bool Motion(const PhysicsBody& b, Vec3& velocity, Vec3& spin, Vec3& centre) const;

  // Building (PhysicsBuild.cpp).
  void Flush();
  void ResolveTopology();
  void BuildBody(BodyRecord& r);
  void BuildStatic(BodyRecord& r);
  void BuildJoint(JointRecord& j);
  void ApplySettings(BodyRecord& r);
  void AddToWorld(BodyRecord& r);
  void RemoveFromWorld(BodyRecord& r, bool wakeNeighbours);
  void WakeAround(const btVector3& min, const btVector3& max);
  void WakeAround(BodyRecord& r);
  void MarkJointsOf(BodyRecord* r);
  void RememberPose(BodyRecord& r);

  // Stepping (PhysicsStep.cpp).
  void Step(float dt);
  void SyncNodes();
  void Teleport(BodyRecord& r, Vec3 p, Quat q);
  void WriteBack();
  void CollectContacts();
  void UpdateFragmentGroups();
  void Dispatch();
};

}  // namespace platform
