/*
 * Builds triangle meshes and measures them. Box, Sphere and Cylinder write positions, normals and
 * indices directly, while ConvexHull and Wedge compute a hull and pass its triangles to
 * FromTriangles. Vertices are repeated where neighbouring faces need different normals, so equal
 * positions do not imply equal indices. Of the factories, only ConvexHull can return null.
 */
#include "platform/geometry/Mesh.h"

#include <algorithm>
#include <cmath>

#include "platform/geometry/ConvexHull.h"

namespace platform {

void Mesh::Bounds(Vec3& min, Vec3& max) const {
  if (positions.empty()) {
    min = max = Vec3();
    return;
  }
  min = max = positions[0];
  for (const Vec3& p : positions) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
  }
}

// Sums signed tetrahedra between the origin and each triangle. The sign of the total depends on
// the winding, so the absolute value gives the same result for either direction, provided all
// triangles agree.
float Mesh::Volume() const {
  double v = 0;
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const Vec3& a = positions[indices[i]];
    const Vec3& b = positions[indices[i + 1]];
    const Vec3& c = positions[indices[i + 2]];
    v += Vec3::Dot(a, Vec3::Cross(b, c));
  }
  return static_cast<float>(std::fabs(v) / 6.0);
}

// Each triangle gets three vertices of its own, so the face normal is not shared with its
// neighbours. One or two corners left over at the end are ignored.
std::shared_ptr<Mesh> Mesh::FromTriangles(const std::vector<Vec3>& corners) {
  auto m = std::make_shared<Mesh>();
  for (size_t i = 0; i + 2 < corners.size(); i += 3) {
    Vec3 n = Vec3::Cross(corners[i + 1] - corners[i], corners[i + 2] - corners[i]).Normalized();
    for (int k = 0; k < 3; ++k) {
      m->indices.push_back(static_cast<uint32_t>(m->positions.size()));
      m->positions.push_back(corners[i + k]);
      m->normals.push_back(n);
    }
  }
  return m;
}

std::shared_ptr<Mesh> Mesh::ConvexHull(const std::vector<Vec3>& points) {
  // The qualifier is needed because the member function of the same name hides the struct here.
  std::optional<platform::ConvexHull> hull = platform::ConvexHull::Compute(points);
  if (!hull) return nullptr;
  std::vector<Vec3> corners;
  for (const auto& loop : hull->faces)
    for (size_t i = 1; i + 1 < loop.size(); ++i)
      for (uint32_t idx : {loop[0], loop[i], loop[i + 1]}) corners.push_back(hull->vertices[idx]);
  return FromTriangles(corners);
}

// The six corners go through the hull, which works out the faces and their winding. A size with no
// volume gives an empty mesh instead of null.
std::shared_ptr<Mesh> Mesh::Wedge(Vec3 size) {
  const Vec3 h = size * 0.5f;
  std::vector<Vec3> corners;
  for (float z : {-h.z, h.z}) {
    corners.push_back({-h.x, -h.y, z});
    corners.push_back({h.x, -h.y, z});
    corners.push_back({0, h.y, z});
  }
  auto m = ConvexHull(corners);
  return m ? m : std::make_shared<Mesh>();
}

void Mesh::TurnYAxisTo(int axis) {
  // About Z by -90 degrees (Y onto X), or about X by 90 degrees (Y onto Z).
  auto turn = [axis](Vec3 v) { return axis == 0 ? Vec3{v.y, -v.x, v.z} : Vec3{v.x, -v.z, v.y}; };
  // The lambda treats every axis but 0 as Z, so this check must come before it is used; axis 1
  // leaves the mesh as it is.
  if (axis != 0 && axis != 2) return;
  for (Vec3& p : positions) p = turn(p);
  for (Vec3& n : normals) n = turn(n);
}

std::shared_ptr<Mesh> Mesh::Box(Vec3 size) {
  Vec3 h = size * 0.5f;
  auto m = std::make_shared<Mesh>();
  // Each face: normal, and two in-plane axes u, v with u x v = normal.
  const Vec3 faces[6][3] = {{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                            {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {0, 0, 1}, {1, 0, 0}},
                            {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}},  {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}};
  for (const auto& f : faces) {
    Vec3 n = f[0], u = f[1], v = f[2];
    uint32_t base = static_cast<uint32_t>(m->positions.size());
    const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
    for (int k = 0; k < 4; ++k) {
      // Every component is 1 or -1 here, so scaling by the half size lands on a corner: with size
      // (2, 4, 6), the point (1, -1, -1) becomes (1, -2, -3).
      Vec3 p = n + u * su[k] + v * sv[k];
      m->positions.push_back(Vec3::Scale(p, h));
      m->normals.push_back(n);
    }
    for (uint32_t idx : {0u, 1u, 2u, 0u, 2u, 3u}) m->indices.push_back(base + idx);
  }
  return m;
}

// Rows run from the top pole to the bottom one, and each repeats its first position at the end to
// close the seam. The defaults give 13 rows of 17 vertices, 221 in all. Fewer than 3 segments or 2
// rings would enclose no volume, so both are raised.
std::shared_ptr<Mesh> Mesh::Sphere(float radius, int segments, int rings) {
  auto m = std::make_shared<Mesh>();
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  for (int r = 0; r <= rings; ++r) {
    float phi = kPi * static_cast<float>(r) / static_cast<float>(rings);
    for (int s = 0; s <= segments; ++s) {
      float theta = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      Vec3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
      m->positions.push_back(n * radius);
      m->normals.push_back(n);
    }
  }
  uint32_t row = static_cast<uint32_t>(segments + 1);
  for (uint32_t r = 0; r < static_cast<uint32_t>(rings); ++r)
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
      // b is directly below a in the next row. In the first and last rows one triangle of each
      // pair has no area, since a whole row sits on the pole.
      uint32_t a = r * row + s, b = a + row;
      for (uint32_t idx : {a, a + 1, b, a + 1, b + 1, b}) m->indices.push_back(idx);
    }
  return m;
}

std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int segments) {
  auto m = std::make_shared<Mesh>();
  segments = std::max(segments, 3);
  float hy = height * 0.5f;
  // Appends one closed ring and returns the index of its first vertex. Side rings point outwards
  // along the radius; cap rings repeat the same positions with the cap's normal, which keeps the
  // rim a sharp edge.
  auto ring = [&](float y, bool side, Vec3 capNormal) {
    uint32_t start = static_cast<uint32_t>(m->positions.size());
    for (int s = 0; s <= segments; ++s) {
      float t = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      Vec3 dir{std::cos(t), 0, std::sin(t)};
      m->positions.push_back({dir.x * radius, y, dir.z * radius});
      m->normals.push_back(side ? dir : capNormal);
    }
    return start;
  };
  uint32_t bottom = ring(-hy, true, {}), top = ring(hy, true, {});
  for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
    uint32_t a = bottom + s, b = top + s;
    for (uint32_t idx : {a, b, a + 1, a + 1, b, b + 1}) m->indices.push_back(idx);
  }
  for (int cap = 0; cap < 2; ++cap) {
    float y = cap ? hy : -hy;
    Vec3 n{0, cap ? 1.0f : -1.0f, 0};
    uint32_t center = static_cast<uint32_t>(m->positions.size());
    m->positions.push_back({0, y, 0});
    m->normals.push_back(n);
    uint32_t rim = ring(y, false, n);
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
      // The angle runs from X towards Z, so the top and bottom caps need opposite orders for both
      // to face outwards.
      if (cap) for (uint32_t idx : {center, rim + s + 1, rim + s}) m->indices.push_back(idx);
      else for (uint32_t idx : {center, rim + s, rim + s + 1}) m->indices.push_back(idx);
    }
  }
  return m;
}

}  // namespace platform
