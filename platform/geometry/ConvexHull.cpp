/*
 * Builds convex solids, either from loose points through Bullet's hull computer or from ready
 * vertices and loops, and measures, moves and shrinks them. Both ways in end in AddFaces, which
 * works out the planes and refuses flat results. Faces, normals and offsets are parallel arrays,
 * and the queries rely on that. Inset alone goes through voro++, cutting a cell by those same
 * planes.
 */
#include "platform/geometry/ConvexHull.h"

#include <algorithm>
#include <cmath>

#include <LinearMath/btConvexHullComputer.h>
#include <voro++/voro++.hh>

namespace platform {

namespace {

bool AddFaces(ConvexHull& hull, std::vector<std::vector<uint32_t>> loops);

// Fills `hull` from the computer's output; false when the result spans no volume.
bool Extract(const btConvexHullComputer& hc, ConvexHull& hull) {
  hull = ConvexHull{};
  // The smallest solid, a tetrahedron, already has four corners and four faces.
  if (hc.vertices.size() < 4 || hc.faces.size() < 4) return false;
  hull.vertices.reserve(static_cast<size_t>(hc.vertices.size()));
  for (int i = 0; i < hc.vertices.size(); ++i) {
    const btVector3& v = hc.vertices[i];
    hull.vertices.push_back({v.x(), v.y(), v.z()});
  }
  std::vector<std::vector<uint32_t>> loops;
  for (int f = 0; f < hc.faces.size(); ++f) {
    std::vector<uint32_t> loop;
    const btConvexHullComputer::Edge* first = &hc.edges[hc.faces[f]];
    const btConvexHullComputer::Edge* e = first;
    // Follows the half-edges round the face until it is back at the first. The size bound ends the
    // walk if that edge never comes up again, since no face has more corners than the hull.
    do {
      loop.push_back(static_cast<uint32_t>(e->getSourceVertex()));
      e = e->getNextEdgeOfFace();
    } while (e != first && loop.size() <= hull.vertices.size());
    loops.push_back(std::move(loop));
  }
  return AddFaces(hull, std::move(loops));
}

// Adds the loops as faces with their planes (each turned to face away from the vertices'
// mean); false when the result spans no volume.
bool AddFaces(ConvexHull& hull, std::vector<std::vector<uint32_t>> loops) {
  Vec3 mean;
  for (const Vec3& v : hull.vertices) mean += v;
  mean = mean / static_cast<float>(hull.vertices.size());
  for (std::vector<uint32_t>& loop : loops) {
    // Skipped loops leave before all three pushes below, so one index keeps naming the same face
    // in faces, normals and offsets.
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
      // Order and normal flip together, so the loop stays counter-clockwise seen from outside, as
      // Volume and Centroid need for their signs.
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
  // The last test scales with size: a hull with a diagonal of 10 needs a volume above 0.001, so a
  // thin sheet is refused however wide it is.
  return std::isfinite(volume) && volume > 1e-12f && volume > 1e-6f * diag * diag * diag;
}

}  // namespace

// Fans each face into triangles from its first corner and sums the signed tetrahedra they form
// with the origin. Where the origin lies outside, the surplus cancels out. Each triple product is
// six times a tetrahedron's volume, hence the division at the end.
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
      // The fourth corner is `ref`, which is zero in these coordinates, so the mean of four
      // corners is this sum over 4.
      Vec3 mid = (a + b + c) / 4.0f;
      // `vol` is six times the true volume, but the factor drops out when the sums are divided by
      // `sv`.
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

// A point is inside when it lies beyond none of the planes. A hull without planes contains
// nothing.
bool ConvexHull::Contains(Vec3 p, float tolerance) const {
  for (size_t i = 0; i < normals.size(); ++i)
    if (Vec3::Dot(normals[i], p) > offsets[i] + tolerance) return false;
  return !normals.empty();
}

// Defined here so that the header needs no voro++; the constructor and destructor sit below it
// because they need the complete type.
struct ConvexClipper::Cell {
  voro::voronoicell cell;
  std::vector<double> vertices;
};

ConvexClipper::ConvexClipper() : _cell(std::make_unique<Cell>()) {}
ConvexClipper::~ConvexClipper() = default;

// Every path that gives up returns the original vertices and leaves `applied` at 0, so the caller
// can tell that nothing was shrunk.
std::vector<Vec3> ConvexHull::Inset(float amount, float* applied, ConvexClipper* keep) const {
  if (applied) *applied = 0;
  if (!(amount > 0) || faces.empty()) return vertices;
  const Vec3 c = Centroid();
  float inradius = 1e30f;
  for (size_t f = 0; f < normals.size(); ++f) inradius = std::min(inradius, offsets[f] - Vec3::Dot(normals[f], c));
  // A cube of side 2 has its faces 1 away from the centroid, so an amount of 0.4 becomes 0.25. The
  // centroid thus stays inside every moved plane.
  amount = std::min(amount, 0.25f * inradius);
  if (!(amount > 0)) return vertices;
  // voro++'s cell is a robust convex clipper: start from a box around the hull (in
  // coordinates about the centroid) and cut it by every face plane moved inwards.
  Vec3 lo, hi;
  Bounds(lo, hi);
  // init starts the kept cell afresh: only its buffers carry over.
  std::unique_ptr<ConvexClipper::Cell> own;
  if (!keep) own = std::make_unique<ConvexClipper::Cell>();
  ConvexClipper::Cell& kept = keep ? *keep->_cell : *own;
  voro::voronoicell& cell = kept.cell;
  // The box stands one unit clear of the hull on each side, so its own walls are cut away by the
  // face planes.
  cell.init(lo.x - c.x - 1, hi.x - c.x + 1, lo.y - c.y - 1, hi.y - c.y + 1, lo.z - c.z - 1, hi.z - c.z + 1);
  for (size_t f = 0; f < normals.size(); ++f) {
    const Vec3& n = normals[f];
    // Distance from the centroid to the moved plane. voro++ places a cut at half the value it is
    // given, hence 2 * h below: 0.75 is passed as 1.5.
    double h = static_cast<double>(offsets[f]) - Vec3::Dot(n, c) - amount;
    if (!cell.plane(n.x, n.y, n.z, 2 * h)) return vertices;
  }
  std::vector<double>& v = kept.vertices;
  // Adds the centroid back, giving x, y, z triples in the hull's own coordinates.
  cell.vertices(c.x, c.y, c.z, v);
  std::vector<Vec3> out;
  out.reserve(v.size() / 3);
  for (size_t i = 0; i + 2 < v.size(); i += 3)
    out.push_back({static_cast<float>(v[i]), static_cast<float>(v[i + 1]), static_cast<float>(v[i + 2])});
  if (out.size() < 4) return vertices;
  if (applied) *applied = amount;
  return out;
}

void ConvexHull::Translate(Vec3 offset) {
  for (Vec3& v : vertices) v += offset;
  // Normals don't change in a move; each offset grows by the part of the move along its normal.
  for (size_t f = 0; f < normals.size(); ++f) offsets[f] += Vec3::Dot(normals[f], offset);
}

std::optional<ConvexHull> ConvexHull::FromConvex(std::vector<Vec3> vertices,
                                                const std::vector<std::vector<uint32_t>>& faces) {
  if (vertices.size() < 4 || faces.size() < 4) return std::nullopt;
  for (const Vec3& p : vertices)
    if (!IsFinite(p)) return std::nullopt;
  // Checked before AddFaces, which indexes the vertices without looking.
  for (const auto& loop : faces)
    for (uint32_t i : loop)
      if (i >= vertices.size()) return std::nullopt;
  ConvexHull hull;
  hull.vertices = std::move(vertices);
  if (!AddFaces(hull, faces)) return std::nullopt;
  return hull;
}

std::optional<ConvexHull> ConvexHull::Compute(const std::vector<Vec3>& points) {
  if (points.size() < 4 || points.size() > (1u << 24)) return std::nullopt;
  for (const Vec3& p : points)
    if (!IsFinite(p)) return std::nullopt;
  static_assert(sizeof(Vec3) == 3 * sizeof(float), "Vec3 is read as packed floats");
  btConvexHullComputer hc;
  // The two zeros ask Bullet for no shrinking of the hull.
  hc.compute(&points[0].x, sizeof(Vec3), static_cast<int>(points.size()), 0, 0);
  ConvexHull hull;
  if (!Extract(hc, hull)) return std::nullopt;
  return hull;
}

}  // namespace platform
