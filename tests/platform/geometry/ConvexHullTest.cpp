/*
 * Checks convex hulls built from point clouds, and the triangle mesh made from such a hull. Inputs
 * have volumes and plane distances that can be worked out by hand, mixed with points that must
 * disappear from the result. Compute gives an empty result for input without volume, so the tests
 * assert on it before reading the hull.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "platform/geometry/ConvexHull.h"
#include "platform/geometry/Mesh.h"

using namespace platform;

namespace {

std::vector<Vec3> CubeWithInnerPoints(float size) {
  std::vector<Vec3> pts;
  float h = size * 0.5f;
  // Bits 0, 1 and 2 of i pick the signs of x, y and z: i = 5 gives (h, -h, h).
  for (int i = 0; i < 8; ++i) pts.push_back({i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h});
  pts.push_back({0, 0, 0});
  pts.push_back({0.1f * h, -0.2f * h, 0.3f * h});
  pts.push_back({h, 0, 0});  // on a face
  return pts;
}

}  // namespace

TEST(ConvexHullTest, KeepsOnlyTheCornersOfACube) {
  auto hull = ConvexHull::Compute(CubeWithInnerPoints(2));
  ASSERT_TRUE(hull);
  EXPECT_EQ(hull->vertices.size(), 8u);
  // Six, not twelve: triangles in one plane count as a single face.
  EXPECT_EQ(hull->faces.size(), 6u);
  EXPECT_NEAR(hull->Volume(), 8, 1e-4f);
  Vec3 c = hull->Centroid();
  EXPECT_NEAR(c.Length(), 0, 1e-5f);
  for (size_t f = 0; f < hull->faces.size(); ++f) {
    // An offset is the distance from the origin along the outward normal. The cube of size 2 is
    // centred there, so each is 1.
    EXPECT_NEAR(hull->offsets[f], 1, 1e-5f) << "every face one unit out";
    EXPECT_NEAR(hull->normals[f].Length(), 1, 1e-5f);
  }
  EXPECT_TRUE(hull->Contains({0.9f, 0.9f, -0.9f}));
  EXPECT_FALSE(hull->Contains({1.1f, 0, 0}));
}

TEST(ConvexHullTest, InsetMovesEveryFaceInwardsByTheAmount) {
  auto hull = ConvexHull::Compute(CubeWithInnerPoints(2));
  ASSERT_TRUE(hull);
  float used = 0;
  // Inset returns bare points and reports the distance it really used, so a new hull is needed to
  // measure the result.
  std::vector<Vec3> inner = hull->Inset(0.1f, &used);
  EXPECT_FLOAT_EQ(used, 0.1f);
  auto shrunk = ConvexHull::Compute(inner);
  ASSERT_TRUE(shrunk);
  EXPECT_EQ(shrunk->vertices.size(), 8u);
  // Both sides of each axis lose 0.1, so the edge is 2 - 0.2 = 1.8.
  EXPECT_NEAR(shrunk->Volume(), 1.8f * 1.8f * 1.8f, 1e-4f);
  // A thin slab: the inset stops at a quarter of the way to the nearest face.
  auto slab = ConvexHull::Compute({{-1, -0.1f, -1}, {1, -0.1f, -1}, {-1, 0.1f, -1}, {1, 0.1f, -1},
                                   {-1, -0.1f, 1}, {1, -0.1f, 1}, {-1, 0.1f, 1}, {1, 0.1f, 1}});
  ASSERT_TRUE(slab);
  slab->Inset(0.5f, &used);
  // The nearest face is 0.1 from the middle, so the requested 0.5 is cut to 0.1 / 4 = 0.025.
  EXPECT_NEAR(used, 0.025f, 1e-5f);
  // Moving a hull moves its planes with it.
  hull->Translate({1, 0, 0});
  // The cube now spans x from 0 to 2: 1.9 has come inside and -0.1 has dropped out.
  EXPECT_TRUE(hull->Contains({1.9f, 0, 0}));
  EXPECT_FALSE(hull->Contains({-0.1f, 0, 0}));
}

// The name becomes part of the test's name, so it may hold letters, digits and underscores only.
struct DegenerateCase {
  const char* name;
  std::vector<Vec3> points;
};

class DegenerateHulls : public ::testing::TestWithParam<DegenerateCase> {};

TEST_P(DegenerateHulls, GiveNothing) {
  EXPECT_FALSE(ConvexHull::Compute(GetParam().points));
  EXPECT_EQ(Mesh::ConvexHull(GetParam().points), nullptr);
}

// "repeated" has four points but just two distinct ones, so counting points is not enough to
// refuse it.
INSTANTIATE_TEST_SUITE_P(
    Geometry, DegenerateHulls,
    ::testing::Values(DegenerateCase{"empty", {}}, DegenerateCase{"three", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
                      DegenerateCase{"flat", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0.5f, 0.5f, 0}}},
                      DegenerateCase{"on_a_line", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}},
                      DegenerateCase{"repeated", {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}}},
                      DegenerateCase{"nan", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, NAN}}},
                      DegenerateCase{"infinite", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, INFINITY}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MeshTest, ConvexHullMeshIsClosedWithOutwardNormals) {
  std::vector<Vec3> tetra{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.1f, 0.1f, 0.1f}};
  auto mesh = Mesh::ConvexHull(tetra);
  ASSERT_NE(mesh, nullptr);
  // Four triangles of three indices; the fifth point lies inside (0.1 * 3 < 1) and adds none.
  EXPECT_EQ(mesh->indices.size(), 12u);
  EXPECT_NEAR(mesh->Volume(), 1.0f / 6.0f, 1e-5f);
  // Strictly inside, since 0.6 < 1, so an outward normal has a positive dot product with the
  // vector from here to any corner of its triangle.
  Vec3 inside{0.2f, 0.2f, 0.2f};
  for (size_t i = 0; i < mesh->indices.size(); i += 3) {
    const Vec3& a = mesh->positions[mesh->indices[i]];
    const Vec3& b = mesh->positions[mesh->indices[i + 1]];
    const Vec3& c = mesh->positions[mesh->indices[i + 2]];
    Vec3 n = Vec3::Cross(b - a, c - a);
    EXPECT_GT(Vec3::Dot(n, a - inside), 0) << "counter-clockwise seen from outside";
    EXPECT_GT(Vec3::Dot(mesh->normals[mesh->indices[i]], n), 0);
  }
}
