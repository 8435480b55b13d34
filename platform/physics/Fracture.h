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

// Up to `count` fragments (fewer only when the solid is too thin to seed them all).
// Empty, with `problem` set, for a count outside 2..kMaxFragments.
std::vector<Fragment> FractureHull(const ConvexHull& hull, int count, uint32_t seed, std::string& problem);

}  // namespace platform
