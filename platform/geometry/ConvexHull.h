#pragma once
// The convex hull of a point set: vertices, planar faces and their planes. Physics builds
// hull colliders and fracture fragments from it; Mesh::ConvexHull turns it into a mesh.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/math/Vec.h"

namespace platform {

struct ConvexHull {
  std::vector<Vec3> vertices;
  // Each face is a loop of vertex indices, counter-clockwise seen from outside
  // (Cross(b - a, c - a) points outwards).
  std::vector<std::vector<uint32_t>> faces;
  // Outward unit normal and offset of each face's plane: Dot(normal, p) == offset on it.
  std::vector<Vec3> normals;
  std::vector<float> offsets;

  float Volume() const;
  Vec3 Centroid() const;  // of the enclosed solid
  void Bounds(Vec3& min, Vec3& max) const;
  // True when p lies inside or within `tolerance` of the hull.
  bool Contains(Vec3 p, float tolerance = 0) const;

  // Empty for non-finite points, fewer than four distinct points or points that span no
  // volume. With shrink > 0 every face moves inwards by up to that much (never more than a
  // quarter of the distance from the centre to the nearest face); `appliedShrink` receives
  // the amount actually used.
  static std::optional<ConvexHull> Compute(const std::vector<Vec3>& points, float shrink = 0,
                                           float* appliedShrink = nullptr);
};

}  // namespace platform
