#pragma once
// The convex hull of a point set: vertices, planar faces and their planes. Physics builds
// hull colliders and fracture fragments from it; Mesh::ConvexHull turns it into a mesh.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/math/Vec.h"

namespace platform {

// What clipping one hull after another can keep: the cell that Inset cuts down, with the
// buffers it grew. Main thread only, like the world that holds one.
class ConvexClipper {
 public:
  ConvexClipper();
  ~ConvexClipper();
  ConvexClipper(const ConvexClipper&) = delete;
  ConvexClipper& operator=(const ConvexClipper&) = delete;

 private:
  friend struct ConvexHull;
  struct Cell;
  std::unique_ptr<Cell> _cell;
};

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

  // The vertices of the hull with every face moved inwards by `amount`, clamped to a quarter
  // of the distance from the centroid to the nearest face; `applied` receives the amount
  // used. Physics shrinks hulls by the collision margin that the library adds back.
  // `keep`, when given, lends the cell (the same result, without making one).
  std::vector<Vec3> Inset(float amount, float* applied = nullptr, ConvexClipper* keep = nullptr) const;
  // Moves the hull by `offset`.
  void Translate(Vec3 offset);

  // Empty for non-finite points, fewer than four distinct points or points that span no
  // volume.
  static std::optional<ConvexHull> Compute(const std::vector<Vec3>& points);
  // A solid already known to be convex (a Voronoi cell), from its vertices and face loops
  // (counter-clockwise seen from outside), without taking a hull again: only the planes are
  // worked out. Empty as Compute is when it spans no volume.
  static std::optional<ConvexHull> FromConvex(std::vector<Vec3> vertices, const std::vector<std::vector<uint32_t>>& faces);
};

}  // namespace platform
