/*
 * Turns the settings of box, sphere, capsule and hull components into Bullet shapes with a volume
 * and a centre of mass, and keeps the physics world informed of them. Enabling a collider
 * registers it with the scene's PhysicsWorld; disabling, destroying or deleting it unregisters it
 * if _world is set. Setters store the new value and call ShapeChanged, which passes the change on
 * only while there is a world. CreateShape and SurfacePoints bake in the node's scale but leave
 * Center to the caller. Content validation goes through the same CreateShape for the simple
 * shapes, so it refuses what the game would refuse.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/resources/LoadContext.h"
#include "platform/geometry/ConvexHull.h"
#include "platform/physics/BodyLook.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/WorldImpl.h"

namespace platform {

POISE_COMPONENT(BoxCollider);
POISE_COMPONENT(SphereCollider);
POISE_COMPONENT(CapsuleCollider);
POISE_COMPONENT(ConvexHullCollider);

namespace {

// The largest margin a box gets. Once the smallest half extent is under 0.2, a fifth of that
// extent is used instead: 0.1 gives 0.02.
constexpr float kBoxMargin = 0.04f;
// The inset asked for when a hull is shrunk; the margin actually set is the one Inset reports
// back.
constexpr float kHullRounding = 0.02f;

Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float MaxOf(Vec3 v) { return std::max({v.x, v.y, v.z}); }
// The finite test is needed beside v > 0, which infinity would pass.
bool Positive(float v) { return std::isfinite(v) && v > 0; }
std::string Text(Vec3 v) { return fmt::format("({}, {}, {})", v.x, v.y, v.z); }

// Appends 62 points: the two poles, then five rings of 12, with ring i = 3 on the equator. All lie
// on the sphere, so their hull sits slightly inside it.
void SpherePoints(Vec3 centre, float r, std::vector<Vec3>& out) {
  const int rings = 6, segments = 12;
  out.push_back(centre + Vec3{0, r, 0});
  out.push_back(centre + Vec3{0, -r, 0});
  for (int i = 1; i < rings; ++i) {
    float phi = kPi * static_cast<float>(i) / rings;
    for (int s = 0; s < segments; ++s) {
      float t = 2 * kPi * static_cast<float>(s) / segments;
      out.push_back(centre + Vec3{std::sin(phi) * std::cos(t), std::cos(phi), std::sin(phi) * std::sin(t)} * r);
    }
  }
}

}  // namespace

// --- Collider -------------------------------------------------------------------------

Collider::~Collider() {
  // A collider that was never registered still has its initial null _world and is left alone.
  if (_world) _world->_impl->Unregister(*this);
}

// Described fields are bound straight to the members, so loaded values have not passed through the
// setters. A setter can keep the previous good value, but here there is none, so a bad number is
// replaced by the member's default.
void Collider::Awake() {
  const std::string& name = GetObject().Name();
  if (!std::isfinite(_friction) || _friction < 0) {
    Log::Errorf("[Collider.Awake] {}: Friction {} must be zero or more; using 0.6", name, _friction);
    _friction = 0.6f;
  }
  if (!std::isfinite(_bounciness) || _bounciness < 0 || _bounciness > 1) {
    Log::Errorf("[Collider.Awake] {}: Bounciness {} must be between 0 and 1; using 0", name, _bounciness);
    _bounciness = 0;
  }
}

void Collider::OnEnable() {
  if (!Doomed(GetObject())) GetScene().System<PhysicsWorld>()._impl->Register(*this);
}

void Collider::OnDisable() {
  if (_world) _world->_impl->Unregister(*this);
}

void Collider::OnDestroy() {
  if (_world) _world->_impl->Unregister(*this);
}

// Without a world there is nothing to update; the new value waits in its member until a shape is
// next built.
void Collider::ShapeChanged() {
  if (_world) _world->_impl->ColliderChanged(*this);
}

void Collider::SetCenter(Vec3 c) {
  if (!IsFinite(c)) {
    Log::Errorf("[Collider.SetCenter] {}: the centre is not finite; unchanged", GetObject().Name());
    return;
  }
  // Setting the same value again stops here, which spares the world a needless change notice.
  if (c == _center) return;
  _center = c;
  ShapeChanged();
}

void Collider::SetFriction(float f) {
  if (!std::isfinite(f) || f < 0) {
    Log::Errorf("[Collider.SetFriction] {}: friction {} must be zero or more; unchanged", GetObject().Name(), f);
    return;
  }
  if (f == _friction) return;
  _friction = f;
  ShapeChanged();
}

void Collider::SetBounciness(float b) {
  if (!std::isfinite(b) || b < 0 || b > 1) {
    Log::Errorf("[Collider.SetBounciness] {}: bounciness {} must be between 0 and 1; unchanged", GetObject().Name(), b);
    return;
  }
  if (b == _bounciness) return;
  _bounciness = b;
  ShapeChanged();
}

// --- Box ------------------------------------------------------------------------------

void BoxCollider::Describe(Fields<BoxCollider>& f) {
  DescribeBase(f);
  f.Field("Size", &BoxCollider::_size);
}

void BoxCollider::SetSize(Vec3 size) {
  if (size == _size) return;
  _size = size;  // checked when the shape is built, so the error names the body
  ShapeChanged();
}

namespace {
void CheckCommon(const Collider& c, Vec3 center, float friction, float bounciness, LoadContext& ctx) {
  const std::string& name = c.GetObject().Name();
  if (!IsFinite(center)) ctx.Error(name + ".Center", "the centre is not finite");
  // Written as a negated comparison so that NaN is reported too: NaN < 0 would be false and let it
  // through.
  if (!(friction >= 0)) ctx.Error(name + ".Friction", fmt::format("{} must be zero or more", friction));
  if (!(bounciness >= 0 && bounciness <= 1))
    ctx.Error(name + ".Bounciness", fmt::format("{} must be between 0 and 1", bounciness));
}
}  // namespace

void Collider::CheckContent(LoadContext& ctx) const {
  CheckCommon(*this, _center, _friction, _bounciness, ctx);
  // The very check the physics world makes when it builds the shape, at the node's scale.
  ShapeInfo info;
  std::string problem;
  if (!CreateShape(Node().LossyScale(), info, problem) && !problem.empty()) {
    // typeid on the polymorphic *this gives the concrete class, so the message names the actual
    // kind of collider.
    const TypeInfo* type = TypeRegistry::Find(typeid(*this));
    ctx.Error(GetObject().Name(), fmt::format("{}: {}", type ? type->shortName : "collider", problem));
  }
  // CreateShape hands over ownership, and this shape was built only for the check. After a failure
  // the pointer is still null, which delete accepts.
  delete info.shape;
}

// CheckContent is not virtual: this version hides the base one and is chosen by the static type of
// the collider.
void ConvexHullCollider::CheckContent(LoadContext& ctx) const {
  CheckCommon(*this, Center(), Friction(), Bounciness(), ctx);
  for (size_t i = 0; i < _points.size(); ++i)
    if (!IsFinite(_points[i])) ctx.Error(fmt::format("{}._points[{}]", GetObject().Name(), i), "is not finite");
}

bool BoxCollider::CreateShape(Vec3 scale, ShapeInfo& info, std::string& problem) const {
  // Bullet takes half extents, and Abs lets a mirrored node keep a valid box. Size (2, 1, 1) at
  // scale (-1, 2, 1) gives half (1, 1, 0.5) and a volume of 4.
  Vec3 half = Abs(Vec3::Scale(_size, scale)) * 0.5f;
  // The raw size is tested as well as the half extents, because Abs would otherwise turn a
  // negative size into a valid one.
  if (!IsFinite(_size) || _size.x <= 0 || _size.y <= 0 || _size.z <= 0 || !Positive(half.x) || !Positive(half.y) ||
      !Positive(half.z)) {
    problem = fmt::format("size {} at scale {} must be positive and finite", Text(_size), Text(scale));
    return false;
  }
  auto* box = new btBoxShape(ToBt(half));
  // The margin lies inside a box; keep it well inside thin ones.
  box->setMargin(std::min(kBoxMargin, 0.2f * std::min({half.x, half.y, half.z})));
  info.shape = box;
  info.volume = 8 * half.x * half.y * half.z;
  // Box, sphere and capsule are symmetric about their origin, so their centre of mass needs no
  // offset.
  info.centroid = {};
  return true;
}

void BoxCollider::SurfacePoints(Vec3 scale, std::vector<Vec3>& out) const {
  Vec3 h = Abs(Vec3::Scale(_size, scale)) * 0.5f;
  // Bits 0, 1 and 2 of i choose the signs of x, y and z: i = 5 gives (h.x, -h.y, h.z).
  for (int i = 0; i < 8; ++i) out.push_back({i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z});
}

// --- Sphere ---------------------------------------------------------------------------

void SphereCollider::Describe(Fields<SphereCollider>& f) {
  DescribeBase(f);
  f.Field("Radius", &SphereCollider::_radius);
}

// Stored unchecked, like the box size; CreateShape refuses a bad radius.
void SphereCollider::SetRadius(float r) {
  if (r == _radius) return;
  _radius = r;
  ShapeChanged();
}

bool SphereCollider::CreateShape(Vec3 scale, ShapeInfo& info, std::string& problem) const {
  // A sphere cannot be stretched, so the largest absolute scale wins: radius 0.5 at scale (1, -3,
  // 2) becomes 1.5.
  float r = _radius * MaxOf(Abs(scale));
  if (!Positive(_radius) || !Positive(r)) {
    problem = fmt::format("radius {} at scale {} must be positive and finite", _radius, Text(scale));
    return false;
  }
  info.shape = new btSphereShape(r);
  info.volume = 4.0f / 3.0f * kPi * r * r * r;
  info.centroid = {};
  return true;
}

void SphereCollider::SurfacePoints(Vec3 scale, std::vector<Vec3>& out) const {
  SpherePoints({}, _radius * MaxOf(Abs(scale)), out);
}

// --- Capsule --------------------------------------------------------------------------

void CapsuleCollider::Describe(Fields<CapsuleCollider>& f) {
  DescribeBase(f);
  f.Field("Radius", &CapsuleCollider::_radius)
      .Field("Height", &CapsuleCollider::_height)
      .Field("Axis", &CapsuleCollider::_axis);
}

void CapsuleCollider::SetRadius(float r) {
  if (r == _radius) return;
  _radius = r;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float h) {
  if (h == _height) return;
  _height = h;
  ShapeChanged();
}

void CapsuleCollider::SetAxis(CapsuleAxis a) {
  if (a == _axis) return;
  _axis = a;
  ShapeChanged();
}

namespace {
// Radius and full height after scaling: the radius follows the larger of the two cross axes.
void CapsuleExtent(float radius, float height, CapsuleAxis axis, Vec3 scale, float& r, float& h) {
  Vec3 s = Abs(scale);
  // The enum value doubles as the Vec3 index, so CapsuleAxis must keep the order X, Y, Z. For Y
  // (1) the cross axes below come out as 2 and 0.
  int a = static_cast<int>(axis);
  float along = s[a];
  float across = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
  r = radius * across;
  // A height too short for its caps is raised to two radii, which makes a sphere. With radius 0.5,
  // height 2, axis Y and scale (1, 3, 2), r is 1 and h is 6.
  h = std::max(height * along, 2 * r);
}
}  // namespace

bool CapsuleCollider::CreateShape(Vec3 scale, ShapeInfo& info, std::string& problem) const {
  float r = 0, h = 0;
  CapsuleExtent(_radius, _height, _axis, scale, r, h);
  // The raw height is checked for being negative because CapsuleExtent would hide it by raising it
  // to 2 * r.
  if (!Positive(_radius) || !std::isfinite(_height) || _height < 0 || !Positive(r) || !std::isfinite(h)) {
    problem = fmt::format("radius {} and height {} at scale {} must be positive and finite", _radius, _height,
                          Text(scale));
    return false;
  }
  // Bullet wants the distance between the cap centres, not the full height. It cannot be negative,
  // since h is at least 2 * r; r = 1 and h = 6 give 4.
  float cylinder = h - 2 * r;
  switch (_axis) {
    case CapsuleAxis::X: info.shape = new btCapsuleShapeX(r, cylinder); break;
    case CapsuleAxis::Y: info.shape = new btCapsuleShape(r, cylinder); break;
    case CapsuleAxis::Z: info.shape = new btCapsuleShapeZ(r, cylinder); break;
  }
  // The cylinder plus two half spheres: r = 1 and a cylinder of 4 give about 16.76.
  info.volume = kPi * r * r * cylinder + 4.0f / 3.0f * kPi * r * r * r;
  info.centroid = {};
  return true;
}

void CapsuleCollider::SurfacePoints(Vec3 scale, std::vector<Vec3>& out) const {
  float r = 0, h = 0;
  CapsuleExtent(_radius, _height, _axis, scale, r, h);
  Vec3 dir;
  if (_axis == CapsuleAxis::X) dir = {1, 0, 0};
  else if (_axis == CapsuleAxis::Y) dir = {0, 1, 0};
  else dir = {0, 0, 1};
  // A whole sphere of points goes around each cap centre, h / 2 - r from the middle. The halves
  // facing inwards lie within the capsule and do not alter the convex hull.
  SpherePoints(dir * (h * 0.5f - r), r, out);
  SpherePoints(dir * -(h * 0.5f - r), r, out);
}

// --- Convex hull ----------------------------------------------------------------------

void ConvexHullCollider::Describe(Fields<ConvexHullCollider>& f) {
  DescribeBase(f);
  f.Field("Points", &ConvexHullCollider::_points);
}

void ConvexHullCollider::SetPoints(std::vector<Vec3> points) {
  _points = std::move(points);
  // The old solid must go before ShapeChanged, because CreateShape prefers _hull and would pair
  // its faces with the new points.
  _hull.reset();
  ShapeChanged();
}

void ConvexHullCollider::SetHull(ConvexHull hull) {
  // Copied before the move below empties the argument. _points and _hull must stay in step, as
  // CreateShape combines the scaled points with the faces of _hull.
  _points = hull.vertices;
  _hull = std::move(hull);
  ShapeChanged();
}

// Authored points win over the mesh. The result is a reference, possibly into the mesh's own
// vector, so use it at once rather than keep it; the static empty vector gives the last case
// something lasting to refer to.
const std::vector<Vec3>& ConvexHullCollider::SourcePoints() const {
  static const std::vector<Vec3> none;
  if (!_points.empty()) return _points;
  if (const std::vector<Vec3>* mesh = BodyLook::MeshPoints(GetObject())) return *mesh;
  return none;
}

bool ConvexHullCollider::CreateShape(Vec3 scale, ShapeInfo& info, std::string& problem) const {
  const std::vector<Vec3>& source = SourcePoints();
  std::vector<Vec3> points;
  points.reserve(source.size());
  for (const Vec3& p : source) points.push_back(Vec3::Scale(p, scale));
  // A given convex solid keeps its faces: scaling moves its vertices, and only the planes
  // are worked out again.
  std::optional<ConvexHull> hull;
  // At unit scale the stored solid is used whole, with nothing worked out again.
  if (_hull && scale == Vec3{1, 1, 1}) hull = _hull;
  else if (_hull) hull = ConvexHull::FromConvex(points, _hull->faces);
  // Runs for plain points, and also if the branch above leaves no hull.
  if (!hull) hull = ConvexHull::Compute(points);
  if (!hull) {
    problem = source.empty() ? "no points (and no mesh on the object) to take a hull of"
                             : fmt::format("its {} points must be finite and include four that span a volume",
                                           source.size());
    return false;
  }
  // The shape's origin is its centre of mass. The hull is shrunk by the collision margin,
  // which Bullet adds back around it, so the shape keeps its size with slightly rounded
  // edges.
  const Vec3 centroid = hull->Centroid();
  // The centroid had to be read before this move, which brings it to the origin. info.centroid
  // carries the offset back to the caller, who needs it to place the shape.
  hull->Translate(-centroid);
  float margin = 0;
  std::vector<Vec3> inner = hull->Inset(kHullRounding, &margin, info.clipper);
  auto* shape = new btConvexHullShape();
  // Passing false puts off the bounding box update, so that recalcLocalAabb does it once after the
  // last point.
  for (const Vec3& v : inner) shape->addPoint(ToBt(v), false);
  shape->recalcLocalAabb();
  // If Inset reports no margin, 0.001 is set so that the shape still has a small positive one.
  shape->setMargin(margin > 0 ? margin : 0.001f);
  info.shape = shape;
  // Taken from the full hull rather than the inset points, so the rounding does not reduce the
  // volume.
  info.volume = hull->Volume();
  info.centroid = centroid;
  return true;
}

void ConvexHullCollider::SurfacePoints(Vec3 scale, std::vector<Vec3>& out) const {
  // These points stay in the collider's frame, not moved to the centroid as the shape's are, and
  // may include points inside the hull.
  for (const Vec3& p : SourcePoints()) out.push_back(Vec3::Scale(p, scale));
}

}  // namespace platform
