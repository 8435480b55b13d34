#include "platform/geometry/ConvexHull.h"

#include <algorithm>
#include <cmath>

#include <LinearMath/btConvexHullComputer.h>

namespace platform {

namespace {

// Fills `hull` from the computer's output; false when the result spans no volume.
bool Extract(const btConvexHullComputer& hc, ConvexHull& hull) {
  hull = ConvexHull{};
  if (hc.vertices.size() < 4 || hc.faces.size() < 4) return false;
  hull.vertices.reserve(static_cast<size_t>(hc.vertices.size()));
  for (int i = 0; i < hc.vertices.size(); ++i) {
    const btVector3& v = hc.vertices[i];
    hull.vertices.push_back({v.x(), v.y(), v.z()});
  }
  Vec3 mean;
  for (const Vec3& v : hull.vertices) mean += v;
  mean = mean / static_cast<float>(hull.vertices.size());

  for (int f = 0; f < hc.faces.size(); ++f) {
    std::vector<uint32_t> loop;
    const btConvexHullComputer::Edge* first = &hc.edges[hc.faces[f]];
    const btConvexHullComputer::Edge* e = first;
    do {
      loop.push_back(static_cast<uint32_t>(e->getSourceVertex()));
      e = e->getNextEdgeOfFace();
    } while (e != first && loop.size() <= hull.vertices.size());
    if (loop.size() < 3) continue;
    // Newell's normal is robust for slightly non-planar loops.
    Vec3 n, centre;
    for (size_t i = 0; i < loop.size(); ++i) {
      const Vec3& a = hull.vertices[loop[i]];
      const Vec3& b = hull.vertices[loop[(i + 1) % loop.size()]];
      n += {(a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y)};
      centre += a;
    }
    centre = centre / static_cast<float>(loop.size());
    if (Vec3::Dot(n, centre - mean) < 0) {
      std::reverse(loop.begin(), loop.end());
      n = -n;
    }
    Vec3 unit = n.Normalized();
    if (unit.SqrLength() == 0) continue;  // a sliver face adds nothing
    hull.normals.push_back(unit);
    hull.offsets.push_back(Vec3::Dot(unit, centre));
    hull.faces.push_back(std::move(loop));
  }
  if (hull.faces.size() < 4) return false;
  Vec3 lo, hi;
  hull.Bounds(lo, hi);
  float diag = (hi - lo).Length();
  float volume = hull.Volume();
  return std::isfinite(volume) && volume > 1e-12f && volume > 1e-6f * diag * diag * diag;
}

}  // namespace

float ConvexHull::Volume() const {
  double v = 0;
  for (const auto& loop : faces)
    for (size_t i = 1; i + 1 < loop.size(); ++i) {
      const Vec3& a = vertices[loop[0]];
      const Vec3& b = vertices[loop[i]];
      const Vec3& c = vertices[loop[i + 1]];
      v += static_cast<double>(Vec3::Dot(a, Vec3::Cross(b, c)));
    }
  return static_cast<float>(v / 6.0);
}

Vec3 ConvexHull::Centroid() const {
  if (vertices.empty()) return {};
  // Tetrahedra from a point inside the hull keep the sum well conditioned.
  Vec3 ref;
  for (const Vec3& p : vertices) ref += p;
  ref = ref / static_cast<float>(vertices.size());
  double sx = 0, sy = 0, sz = 0, sv = 0;
  for (const auto& loop : faces)
    for (size_t i = 1; i + 1 < loop.size(); ++i) {
      Vec3 a = vertices[loop[0]] - ref, b = vertices[loop[i]] - ref, c = vertices[loop[i + 1]] - ref;
      double vol = Vec3::Dot(a, Vec3::Cross(b, c));
      Vec3 mid = (a + b + c) / 4.0f;
      sx += vol * mid.x;
      sy += vol * mid.y;
      sz += vol * mid.z;
      sv += vol;
    }
  if (sv <= 0) return ref;
  return ref + Vec3{static_cast<float>(sx / sv), static_cast<float>(sy / sv), static_cast<float>(sz / sv)};
}

void ConvexHull::Bounds(Vec3& min, Vec3& max) const {
  if (vertices.empty()) {
    min = max = Vec3();
    return;
  }
  min = max = vertices[0];
  for (const Vec3& p : vertices) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
  }
}

bool ConvexHull::Contains(Vec3 p, float tolerance) const {
  for (size_t i = 0; i < normals.size(); ++i)
    if (Vec3::Dot(normals[i], p) > offsets[i] + tolerance) return false;
  return !normals.empty();
}

std::optional<ConvexHull> ConvexHull::Compute(const std::vector<Vec3>& points, float shrink, float* appliedShrink) {
  if (appliedShrink) *appliedShrink = 0;
  if (points.size() < 4 || points.size() > (1u << 24)) return std::nullopt;
  for (const Vec3& p : points)
    if (!IsFinite(p)) return std::nullopt;
  static_assert(sizeof(Vec3) == 3 * sizeof(float), "Vec3 is read as packed floats");
  const float* coords = &points[0].x;
  const int count = static_cast<int>(points.size());
  btConvexHullComputer hc;
  hc.compute(coords, sizeof(Vec3), count, 0, 0);
  ConvexHull hull;
  if (!Extract(hc, hull)) return std::nullopt;
  if (shrink > 0 && std::isfinite(shrink)) {
    btConvexHullComputer shrunk;
    btScalar used = shrunk.compute(coords, sizeof(Vec3), count, shrink, 0.25f);
    ConvexHull inner;
    if (used > 0 && Extract(shrunk, inner)) {
      if (appliedShrink) *appliedShrink = used;
      return inner;
    }
  }
  return hull;
}

}  // namespace platform
