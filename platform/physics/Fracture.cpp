/*
 * Splits a convex hull by dropping seeded random points into it, growing a Voronoi cell around
 * each and cutting that cell by the hull's face planes. FractureHull checks its input, draws the
 * seeds and loads them into the voro++ container held by the scratch; each cell that survives the
 * cuts becomes a Fragment with its vertices about its centroid. The container, cell and buffers
 * live on in the scratch between calls, so the returned count, not the size of scratch.fragments,
 * says what belongs to the current break.
 */
#include "platform/physics/Fracture.h"

#include <algorithm>
#include <cmath>
#include <random>

#include <fmt/format.h>
#include <voro++/voro++.hh>

namespace platform {

namespace {

// Uniform in [0, 1) from the engine's raw output, identical on every platform.
float Unit(std::mt19937& rng) { return static_cast<float>(rng() >> 8) * (1.0f / 16777216.0f); }

// Draws points in the bounding box and keeps those inside the hull and apart from the seeds
// already kept. It gives up after count * 200 draws, so a solid that fills little of its box can
// yield fewer than `count`, even none.
std::vector<Vec3> Seeds(const ConvexHull& hull, Vec3 lo, Vec3 hi, int count, uint32_t seed) {
  std::mt19937 rng(seed);
  const Vec3 size = hi - lo;
  const float diag = size.Length();
  // Both distances scale with the solid: a 3 x 4 x 12 box has a diagonal of 13, which gives 0.013
  // for each.
  const float inset = 1e-3f * diag;
  const float minGap = 1e-3f * diag;
  std::vector<Vec3> seeds;
  for (int attempt = 0; attempt < count * 200 && static_cast<int>(seeds.size()) < count; ++attempt) {
    // Drawn as separate declarators, which fixes the order x, y, z. As plain function arguments
    // their order would be up to the compiler, and one seed could give different fragments.
    float u = Unit(rng), v = Unit(rng), w = Unit(rng);
    Vec3 p = lo + Vec3::Scale(size, {u, v, w});
    if (!hull.Contains(p, -inset)) continue;
    bool crowded = false;
    for (const Vec3& s : seeds)
      if (Vec3::Distance(s, p) < minGap) {
        crowded = true;
        break;
      }
    if (!crowded) seeds.push_back(p);
  }
  return seeds;
}

}  // namespace

// Draws the same points as FractureHull for the same arguments. An index here need not match a
// fragment's index, since FractureHull drops some cells.
std::vector<Vec3> FractureSeeds(const ConvexHull& hull, int count, uint32_t seed) {
  Vec3 lo, hi;
  hull.Bounds(lo, hi);
  return Seeds(hull, lo, hi, count, seed);
}

namespace {

// An extent of 2 with blocks of 0.75 gives ceil(2.67) = 3. The clamp keeps at least one block and
// bounds the grid along a long, thin solid.
int Blocks(float extent, float block) { return std::clamp(static_cast<int>(std::ceil(extent / block)), 1, 32); }

}  // namespace

// Fans each face from its first corner, which works because the faces are convex: five corners
// give (0,1,2), (0,2,3), (0,3,4). The triangles keep the winding of the face.
std::shared_ptr<Mesh> Fragment::MakeMesh() const {
  std::vector<Vec3> corners;
  for (const auto& loop : faces)
    for (size_t i = 1; i + 1 < loop.size(); ++i)
      for (uint32_t idx : {loop[0], loop[i], loop[i + 1]}) corners.push_back(vertices[idx]);
  return Mesh::FromTriangles(corners);
}

struct FractureScratch::Impl {
  // The bounds and blocks `container` was made for.
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  int blocks[3] = {0, 0, 0};
  std::unique_ptr<voro::container> container;
  voro::voronoicell cell;
  std::vector<double> verts;
  std::vector<int> faceList;

  // The comparison is exact on purpose: the same hull gives the same bounds bit for bit, and any
  // difference makes a new container, since its walls are where cells end.
  voro::container& ContainerFor(Vec3 l, Vec3 h, int nx, int ny, int nz) {
    const double want[6] = {l.x, l.y, l.z, h.x, h.y, h.z};
    const bool same = container && want[0] == lo[0] && want[1] == lo[1] && want[2] == lo[2] && want[3] == hi[0] &&
                      want[4] == hi[1] && want[5] == hi[2] && nx == blocks[0] && ny == blocks[1] && nz == blocks[2];
    if (same) {
      container->clear();
      return *container;
    }
    container = std::make_unique<voro::container>(l.x, h.x, l.y, h.y, l.z, h.z, nx, ny, nz, false, false, false, 8);
    lo[0] = want[0], lo[1] = want[1], lo[2] = want[2];
    hi[0] = want[3], hi[1] = want[4], hi[2] = want[5];
    blocks[0] = nx, blocks[1] = ny, blocks[2] = nz;
    return *container;
  }
};

FractureScratch::FractureScratch() : _impl(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, as unique_ptr needs that to delete it.
FractureScratch::~FractureScratch() = default;

std::vector<Fragment> FractureHull(const ConvexHull& hull, int count, uint32_t seed, std::string& problem) {
  FractureScratch scratch;
  const size_t n = FractureHull(hull, count, seed, problem, scratch);
  scratch.fragments.resize(n);
  return std::move(scratch.fragments);
}

// A failed check returns 0 and leaves earlier fragments in the scratch. Fewer than two can also
// come back with `problem` untouched, when cells are dropped below.
size_t FractureHull(const ConvexHull& hull, int count, uint32_t seed, std::string& problem, FractureScratch& scratch) {
  std::vector<Fragment>& out = scratch.fragments;
  size_t made = 0;
  if (count < 2 || count > kMaxFragments) {
    problem = fmt::format("a fragment count of {} is outside 2..{}", count, kMaxFragments);
    return made;
  }
  Vec3 lo, hi;
  hull.Bounds(lo, hi);
  const Vec3 size = hi - lo;
  const float volume = hull.Volume();
  // Written as negated comparisons so that NaN is refused too.
  if (!(size.x > 0 && size.y > 0 && size.z > 0) || !(volume > 0)) {
    problem = "the solid spans no volume";
    return made;
  }
  std::vector<Vec3> seeds = Seeds(hull, lo, hi, count, seed);
  if (seeds.size() < 2) {
    problem = "the solid is too thin to place fragment seeds in";
    return made;
  }
  // About five seeds per container block, as voro++ recommends.
  const float block = std::cbrt(size.x * size.y * size.z * 5.0f / static_cast<float>(seeds.size()));
  FractureScratch::Impl& keep = *scratch._impl;
  voro::container& con = keep.ContainerFor(lo, hi, Blocks(size.x, block), Blocks(size.y, block), Blocks(size.z, block));
  voro::particle_order order;
  // `order` remembers the insertion order, so the loop visits cells as the seeds were drawn and
  // not block by block.
  for (size_t i = 0; i < seeds.size(); ++i) con.put(order, static_cast<int>(i), seeds[i].x, seeds[i].y, seeds[i].z);

  voro::c_loop_order loop(con, order);
  voro::voronoicell& cell = keep.cell;
  std::vector<double>& verts = keep.verts;
  std::vector<int>& faceList = keep.faceList;
  if (loop.start()) do {
      if (!con.compute_cell(cell, loop)) continue;
      double px, py, pz;
      loop.pos(px, py, pz);
      bool alive = true;
      // The cell's coordinates are relative to its seed, and plane() cuts at half the value it is
      // given. For a face at x = 1 and a seed at x = 0.25, h is 0.75 and 1.5 is passed.
      for (size_t f = 0; f < hull.normals.size() && alive; ++f) {
        const Vec3& n = hull.normals[f];
        double h = hull.offsets[f] - (n.x * px + n.y * py + n.z * pz);
        alive = cell.plane(n.x, n.y, n.z, 2 * h);
      }
      if (!alive) continue;
      double cellVolume = cell.volume();
      // Slivers would be bodies of next to no mass beside heavy ones, which the solver
      // handles badly; their volume is negligible.
      if (!(cellVolume > 1e-4 * volume)) continue;
      double cx, cy, cz;
      cell.centroid(cx, cy, cz);
      if (made == out.size()) out.emplace_back();
      Fragment& frag = out[made];
      frag.vertices.clear();
      frag.centroid = {static_cast<float>(px + cx), static_cast<float>(py + cy), static_cast<float>(pz + cz)};
      frag.volume = static_cast<float>(cellVolume);
      cell.vertices(px, py, pz, verts);
      for (size_t i = 0; i + 2 < verts.size(); i += 3)
        frag.vertices.push_back(Vec3{static_cast<float>(verts[i]), static_cast<float>(verts[i + 1]),
                                     static_cast<float>(verts[i + 2])} -
                                frag.centroid);
      cell.face_vertices(faceList);
      // The face lists are kept with their buffers: the first `faces` of them are this cell's.
      size_t faces = 0;
      // The list is a run of counts, each followed by that many vertex indices: 3 0 1 2 4 0 2 3 5
      // is a triangle and a quad, with i going 0, 4, 9.
      for (size_t i = 0; i < faceList.size();) {
        const size_t k = static_cast<size_t>(faceList[i]);
        if (faces == frag.faces.size()) frag.faces.emplace_back();
        std::vector<uint32_t>& face = frag.faces[faces];
        face.clear();
        for (size_t j = 1; j <= k && i + j < faceList.size(); ++j) face.push_back(static_cast<uint32_t>(faceList[i + j]));
        i += k + 1;
        // `faces` does not advance here, so the next face reuses this slot.
        if (face.size() < 3) continue;
        // Orient outwards: the centroid (the origin here) lies behind every face.
        Vec3 n, mid;
        for (size_t j = 0; j < face.size(); ++j) {
          const Vec3& a = frag.vertices[face[j]];
          const Vec3& b = frag.vertices[face[(j + 1) % face.size()]];
          n += {(a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y)};
          mid += a;
        }
        // n sums over all edges, so its sign holds for a slightly uneven loop; mid stays undivided
        // because only the sign of the product counts.
        if (Vec3::Dot(n, mid) < 0) std::reverse(face.begin(), face.end());
        ++faces;
      }
      frag.faces.resize(faces);
      ++made;
    } while (loop.inc());
  return made;
}

}  // namespace platform
