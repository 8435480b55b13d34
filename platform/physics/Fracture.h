#pragma once
// Splitting a convex solid into convex fragments: the Voronoi cells (voro++) of seeded
// points inside its bounds, each clipped by the solid's hull. The same seed gives the same
// fragments.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/geometry/ConvexHull.h"
#include "platform/geometry/Mesh.h"

namespace platform {

struct Fragment {
  Vec3 centroid;               // in the frame of the input hull
  float volume = 0;
  std::vector<Vec3> vertices;  // relative to the centroid
  std::vector<std::vector<uint32_t>> faces;  // counter-clockwise seen from outside
  std::shared_ptr<Mesh> MakeMesh() const;
};

constexpr int kMaxFragments = 256;

// The points the cells of FractureHull grow from: up to `count`, inside the hull, none
// crowding another, the same for the same seed.
std::vector<Vec3> FractureSeeds(const ConvexHull& hull, int count, uint32_t seed);

// What breaking one solid after another can keep: the voro++ container (kept while the
// next solid has the same bounds and blocks, emptied of its points), its cell and the
// fragments' buffers. One per world; main thread only.
class FractureScratch {
 public:
  FractureScratch();
  ~FractureScratch();
  FractureScratch(const FractureScratch&) = delete;
  FractureScratch& operator=(const FractureScratch&) = delete;

 private:
  friend size_t FractureHull(const ConvexHull&, int, uint32_t, std::string&, FractureScratch&);
  struct Impl;
  std::unique_ptr<Impl> _impl;

 public:
  // The fragments of the last FractureHull, the first of them its count; the buffers of
  // the rest are kept for the next.
  std::vector<Fragment> fragments;
};

// Up to `count` fragments (fewer only when the solid is too thin to seed them all).
// Empty, with `problem` set, for a count outside 2..kMaxFragments.
std::vector<Fragment> FractureHull(const ConvexHull& hull, int count, uint32_t seed, std::string& problem);
// The same fragments, into scratch.fragments[0, returned count), with what it keeps.
size_t FractureHull(const ConvexHull& hull, int count, uint32_t seed, std::string& problem, FractureScratch& scratch);

}  // namespace platform
