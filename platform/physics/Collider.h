#pragma once
// Collision shapes. A collider belongs to the nearest PhysicsBody on its own object or an
// ancestor; with no body above it, it is a static collider that never moves by physics
// (but follows its node). Friction and bounciness combine per contact as the mean of the
// two sides. Sizes are in the node's local units and follow the node's scale.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry/ConvexHull.h"
#include "platform/geometry/Mesh.h"
#include "platform/math/Vec.h"
#include "platform/resources/Fields.h"
#include "platform/scene/Component.h"

class btCollisionShape;

namespace platform {

class PhysicsWorld;
class LoadContext;
struct BodyRecord;

class Collider : public Component {
 public:
  ~Collider() override;

  Vec3 Center() const { return _center; }
  void SetCenter(Vec3 c);
  float Friction() const { return _friction; }
  void SetFriction(float f);  // >= 0
  float Bounciness() const { return _bounciness; }
  void SetBounciness(float b);  // 0..1

  // What the physics needs from a shape, in the collider's frame (Center already applied
  // by the caller) with `scale` baked in.
  struct ShapeInfo {
    btCollisionShape* shape = nullptr;  // owned by the caller, who takes it into a unique_ptr at once
    float volume = 0;
    Vec3 centroid;  // where the shape's own origin (its centre of mass) lies
    // In: what the world keeps for clipping hulls, or null (the same shape either way).
    ConvexClipper* clipper = nullptr;
  };
  // Fills `info`; false with `problem` set when the shape is degenerate (no shape created).
  virtual bool CreateShape(Vec3 scale, ShapeInfo& info, std::string& problem) const = 0;
  // Content validation: what the game refuses or corrects when it builds the collider (a
  // shape of no size, friction below 0, bounciness outside 0 to 1, a centre not finite).
  void CheckContent(LoadContext& ctx) const;
  // Points whose convex hull approximates the shape (same frame as CreateShape).
  virtual void SurfacePoints(Vec3 scale, std::vector<Vec3>& out) const = 0;

 protected:
  template <typename T>
  static void DescribeBase(Fields<T>& f) {
    f.Field("Center", static_cast<Vec3 T::*>(&Collider::_center))
        .Field("Friction", static_cast<float T::*>(&Collider::_friction))
        .Field("Bounciness", static_cast<float T::*>(&Collider::_bounciness));
  }
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  // Called by subclasses when their shape parameters change.
  void ShapeChanged();

  Vec3 _center{};
  float _friction = 0.6f;
  float _bounciness = 0;

 private:
  friend class PhysicsWorld;
  friend struct PhysicsWorldImpl;
  PhysicsWorld* _world = nullptr;
  BodyRecord* _owner = nullptr;       // the body it is part of
  BodyRecord* _staticRecord = nullptr;  // its own static object when no body owns it
};

class BoxCollider : public Collider {
 public:
  static void Describe(Fields<BoxCollider>& f);
  Vec3 Size() const { return _size; }
  void SetSize(Vec3 size);
  bool CreateShape(Vec3 scale, ShapeInfo& info, std::string& problem) const override;
  void SurfacePoints(Vec3 scale, std::vector<Vec3>& out) const override;

 private:
  Vec3 _size{1, 1, 1};
};

class SphereCollider : public Collider {
 public:
  static void Describe(Fields<SphereCollider>& f);
  float Radius() const { return _radius; }
  void SetRadius(float r);
  bool CreateShape(Vec3 scale, ShapeInfo& info, std::string& problem) const override;
  void SurfacePoints(Vec3 scale, std::vector<Vec3>& out) const override;

 private:
  float _radius = 0.5f;
};

enum class CapsuleAxis { X, Y, Z };
inline const EnumNameList& EnumNames(CapsuleAxis) {
  static const EnumNameList names{{"X", 0}, {"Y", 1}, {"Z", 2}};
  return names;
}

// Height is the full length along the axis, caps included (at least twice the radius).
class CapsuleCollider : public Collider {
 public:
  static void Describe(Fields<CapsuleCollider>& f);
  float Radius() const { return _radius; }
  float Height() const { return _height; }
  CapsuleAxis Axis() const { return _axis; }
  void SetRadius(float r);
  void SetHeight(float h);
  void SetAxis(CapsuleAxis a);
  bool CreateShape(Vec3 scale, ShapeInfo& info, std::string& problem) const override;
  void SurfacePoints(Vec3 scale, std::vector<Vec3>& out) const override;

 private:
  float _radius = 0.5f;
  float _height = 2;
  CapsuleAxis _axis = CapsuleAxis::Y;
};

// The convex hull of authored points, or, when none are given, of the positions of the
// MeshRenderer mesh on the same object.
class ConvexHullCollider : public Collider {
 public:
  static void Describe(Fields<ConvexHullCollider>& f);
  const std::vector<Vec3>& Points() const { return _points; }
  void SetPoints(std::vector<Vec3> points);
  // A solid known to be convex (a fracture fragment): its vertices become the points, and
  // the shape is made from its faces without taking the hull again.
  void SetHull(ConvexHull hull);
  // The hull may come from a mesh loaded later: only the collider's own numbers are checked.
  void CheckContent(LoadContext& ctx) const;
  bool CreateShape(Vec3 scale, ShapeInfo& info, std::string& problem) const override;
  void SurfacePoints(Vec3 scale, std::vector<Vec3>& out) const override;

 private:
  const std::vector<Vec3>& SourcePoints() const;
  std::vector<Vec3> _points;
  std::optional<ConvexHull> _hull;
};

}  // namespace platform
