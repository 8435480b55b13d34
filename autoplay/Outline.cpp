/*
 * Turns an object's meshes into flat convex outlines and tests whether outlines keep clear of each
 * other. OutlineOf drops z, expresses each mesh in the frame of a given pose and wraps it in a
 * Hull; Placed puts such local shapes at another pose, and Apart compares the results pair by
 * pair. Polygons built here end with a call to Box, since Apart trusts the bounds to match the
 * points. A concave mesh counts as its hull.
 */
#include "autoplay/Outline.h"

#include <algorithm>
#include <cmath>

#include "platform/geometry/Mesh.h"
#include "platform/math/Quat.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"

namespace autoplay {

using platform::Vec2;
using platform::Vec3;

namespace {

// Positive when o, a, b turn left: (0,0), (1,0), (1,1) gives 1. Zero means they lie on one line.
float Cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

void Box(Polygon& p) {
  p.min = {1e30f, 1e30f};
  p.max = {-1e30f, -1e30f};
  for (Vec2 v : p.points) {
    p.min = {std::min(p.min.x, v.x), std::min(p.min.y, v.y)};
    p.max = {std::max(p.max.x, v.x), std::max(p.max.y, v.y)};
  }
}

// Whether one of a's edge normals separates the two by `margin`.
bool SeparatedByEdgesOf(const Polygon& a, const Polygon& b, float margin) {
  const size_t n = a.points.size();
  for (size_t i = 0; i < n; ++i) {
    Vec2 e = a.points[(i + 1) % n] - a.points[i];
    float len = e.Length();
    // An edge of almost no length has no usable normal, and dividing by it would blow up.
    if (len < 1e-9f) continue;
    // Unit length keeps the projections, and so the margin, in the same units as the points.
    const Vec2 axis{e.y / len, -e.x / len};
    auto project = [axis](const Polygon& p, float& lo, float& hi) {
      lo = 1e30f, hi = -1e30f;
      for (Vec2 v : p.points) {
        float d = Vec2::Dot(v, axis);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
      }
    };
    float amin, amax, bmin, bmax;
    project(a, amin, amax);
    project(b, bmin, bmax);
    // Touching counts as separated at margin 0: spans 0 to 1 and 1 to 2 pass, as 1 <= 1.
    if (amax + margin <= bmin || bmax + margin <= amin) return true;
  }
  return false;
}

}  // namespace

// Builds the hull counter-clockwise: one pass over the sorted points makes the lower side, one
// back makes the upper. Popping on <= 0 also drops points in the middle of a straight edge.
Polygon Hull(std::vector<Vec2> points) {
  std::sort(points.begin(), points.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  // unique() compares neighbours only, so it relies on the sort above.
  points.erase(std::unique(points.begin(), points.end(),
                           [](Vec2 a, Vec2 b) { return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f; }),
               points.end());
  Polygon out;
  if (points.size() < 3) {
    out.points = points;
    Box(out);
    return out;
  }
  std::vector<Vec2> h(points.size() * 2);
  size_t k = 0;
  for (Vec2 p : points) {
    while (k >= 2 && Cross(h[k - 2], h[k - 1], p) <= 0) --k;
    h[k++] = p;
  }
  // Starts at the last point but one, as the last is already on the chain; `lower` keeps this pass
  // from popping the lower side.
  for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    Vec2 p = points[i];
    while (k >= lower && Cross(h[k - 2], h[k - 1], p) <= 0) --k;
    h[k++] = p;
  }
  // The way back ends on the first point again, so that repeat is cut off.
  h.resize(k - 1);
  out.points = std::move(h);
  Box(out);
  return out;
}

// Turns first, then shifts: (1,0) at pose (2,0) and 90 degrees lands on (2,1).
Polygon Placed(const Polygon& local, Pose2 pose) {
  const float r = pose.degrees * platform::kDeg2Rad, c = std::cos(r), s = std::sin(r);
  Polygon out;
  out.points.reserve(local.points.size());
  for (Vec2 p : local.points) out.points.push_back({pose.at.x + p.x * c - p.y * s, pose.at.y + p.x * s + p.y * c});
  Box(out);
  return out;
}

std::vector<Polygon> Placed(const std::vector<Polygon>& local, Pose2 pose) {
  std::vector<Polygon> out;
  out.reserve(local.size());
  for (const Polygon& p : local) out.push_back(Placed(p, pose));
  return out;
}

bool Apart(const Polygon& a, const Polygon& b, float margin) {
  if (a.points.empty() || b.points.empty()) return true;
  if (a.max.x + margin <= b.min.x || b.max.x + margin <= a.min.x || a.max.y + margin <= b.min.y ||
      b.max.y + margin <= a.min.y)
    return true;
  // Both sets of normals are needed, as the separating edge may belong to either shape.
  return SeparatedByEdgesOf(a, b, margin) || SeparatedByEdgesOf(b, a, margin);
}

bool Apart(const std::vector<Polygon>& a, const std::vector<Polygon>& b, float margin) {
  for (const Polygon& p : a)
    for (const Polygon& q : b)
      if (!Apart(p, q, margin)) return false;
  return true;
}

// The shorter signed turn, in (-180, 180]: from 10 to 350 is -20.
float AngleDelta(float target, float current) {
  float d = std::fmod(target - current, 360.0f);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

// An empty list gives 1e30.
float Bottom(const std::vector<Polygon>& polygons) {
  float y = 1e30f;
  for (const Polygon& p : polygons) y = std::min(y, p.min.y);
  return y;
}

Pose2 PoseOf(const platform::SceneNode& node) {
  Vec3 p = node.Position();
  return {{p.x, p.y}, node.EulerAngles().z};
}

std::vector<Polygon> OutlineOf(const platform::SceneObject& object, Pose2 origin) {
  std::vector<platform::MeshRenderer*> meshes;
  object.GetComponentsInChildren<platform::MeshRenderer>(meshes);
  // The inverse of the origin's turn, applied after subtracting its position, so Placed with the
  // same pose undoes it.
  const float r = -origin.degrees * platform::kDeg2Rad, c = std::cos(r), s = std::sin(r);
  std::vector<Polygon> out;
  for (platform::MeshRenderer* look : meshes) {
    if (!look->GetObject().ActiveInHierarchy()) continue;
    const platform::Mesh* mesh = look->GetMesh();
    if (!mesh || mesh->positions.empty()) continue;
    std::vector<Vec2> points;
    points.reserve(mesh->positions.size());
    for (Vec3 v : mesh->positions) {
      Vec3 w = look->Node().TransformPoint(v);
      Vec2 d{w.x - origin.at.x, w.y - origin.at.y};
      points.push_back({d.x * c - d.y * s, d.x * s + d.y * c});
    }
    out.push_back(Hull(std::move(points)));
  }
  return out;
}

}  // namespace autoplay
