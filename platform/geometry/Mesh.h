#pragma once
// Triangle meshes shared by physics (hulls, fragments) and the renderer.
// Counter-clockwise front faces seen from outside, in the left-handed world frame.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/Vec.h"

namespace platform {

struct Mesh {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;  // one per position
  std::vector<uint32_t> indices;  // three per triangle

  bool Empty() const { return indices.empty(); }
  // Axis-aligned bounds of the positions; zero when empty.
  void Bounds(Vec3& min, Vec3& max) const;
  // Enclosed volume of a closed mesh.
  float Volume() const;

  static std::shared_ptr<Mesh> Box(Vec3 size);
  static std::shared_ptr<Mesh> Sphere(float radius, int segments = 16, int rings = 12);
  // Axis along Y.
  static std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments = 24);
  // A triangular prism: base size.x wide at y = -size.y / 2, apex at the top centre,
  // extruded size.z along Z (centred on the origin's bounds).
  static std::shared_ptr<Mesh> Wedge(Vec3 size);
  // Turns the mesh so that its Y axis lies along X (axis 0) or Z (axis 2); a turn, so the
  // faces keep their winding.
  void TurnYAxisTo(int axis);
  // Flat-shaded mesh from triangles given as position triples (fragments, hulls).
  static std::shared_ptr<Mesh> FromTriangles(const std::vector<Vec3>& corners);
  // Flat-shaded hull of the points; nullptr for non-finite points or fewer than four
  // distinct points that span a volume.
  static std::shared_ptr<Mesh> ConvexHull(const std::vector<Vec3>& points);
};

}  // namespace platform
