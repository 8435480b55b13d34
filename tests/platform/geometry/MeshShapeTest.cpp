// The built-in shapes a MeshRenderer draws and a hull collider can take its points from.
#include <cmath>

#include <gtest/gtest.h>

#include "platform/geometry/Mesh.h"
#include "platform/render/MeshRenderer.h"

using namespace platform;

namespace {

// Every face normal points away from the mesh's centre.
void ExpectOutwardNormals(const Mesh& m) {
  Vec3 lo, hi;
  m.Bounds(lo, hi);
  // The check needs this point to lie inside the solid. It does for the wedge below: at mid height
  // its sloping sides are still 0.6 away in x.
  const Vec3 centre = (lo + hi) * 0.5f;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], c = m.positions[m.indices[i + 2]];
    Vec3 mid = (a + b + c) / 3.0f;
    // The normal of the first corner stands for the whole triangle.
    EXPECT_GT(Vec3::Dot(m.normals[m.indices[i]], mid - centre), 0) << "triangle " << i / 3;
  }
}

TEST(MeshShapeTest, AWedgeIsATriangularPrismWithItsApexOnTop) {
  auto m = Mesh::Wedge({2.4f, 1.4f, 1.2f});
  ASSERT_FALSE(m->Empty());
  Vec3 lo, hi;
  m->Bounds(lo, hi);
  // The hull computer works on a grid: corners come back within a fraction of a millimetre.
  EXPECT_LT(Vec3::Distance(lo, {-1.2f, -0.7f, -0.6f}), 1e-3f);
  EXPECT_LT(Vec3::Distance(hi, {1.2f, 0.7f, 0.6f}), 1e-3f);
  // A triangular prism fills half its box: 0.5 * 2.4 * 1.4 * 1.2 = 2.016.
  EXPECT_NEAR(m->Volume(), 0.5f * 2.4f * 1.4f * 1.2f, 2e-3f);
  for (const Vec3& p : m->positions)
    if (p.y > 0.69f) {
      EXPECT_NEAR(p.x, 0, 1e-3f) << "only the apex edge is at the top";
    }
  ExpectOutwardNormals(*m);
  // A size without volume gives a mesh object that is empty, not a null pointer.
  EXPECT_TRUE(Mesh::Wedge({0, 1, 1})->Empty()) << "a flat wedge has no volume to draw";
}

TEST(MeshShapeTest, ACylinderLiesAlongItsAxis) {
  struct Case {
    MeshAxis axis;
    Vec3 extent;  // half sizes of the bounds
  };
  // Size.y is the length and the other two are diameters, whichever axis is chosen. Length 1.2
  // gives 0.6 along the axis, and diameter 1.6 gives 0.8 across it.
  for (Case c : {Case{MeshAxis::X, {0.6f, 0.8f, 0.8f}}, Case{MeshAxis::Y, {0.8f, 0.6f, 0.8f}},
                 Case{MeshAxis::Z, {0.8f, 0.8f, 0.6f}}}) {
    // Puts the axis number into failure messages, as the checks are shared by three cases.
    SCOPED_TRACE(static_cast<int>(c.axis));
    MeshRenderer look;
    look.Shape = MeshShape::Cylinder;
    look.Axis = c.axis;
    look.Size = {1.6f, 1.2f, 1.6f};
    const Mesh* m = look.GetMesh();
    ASSERT_NE(m, nullptr);
    Vec3 lo, hi;
    m->Bounds(lo, hi);
    EXPECT_NEAR(hi.x, c.extent.x, 1e-4f);
    EXPECT_NEAR(hi.y, c.extent.y, 1e-4f);
    EXPECT_NEAR(hi.z, c.extent.z, 1e-4f);
    EXPECT_NEAR(lo.x, -c.extent.x, 1e-4f);
    ExpectOutwardNormals(*m);
  }
}

TEST(MeshShapeTest, TheMeshIsBuiltAgainWhenShapeOrAxisChange) {
  MeshRenderer look;
  look.Shape = MeshShape::Wedge;
  look.Size = {2, 1, 1};
  // This pointer is read only before the shape changes; GetMesh is called afresh after each
  // change.
  const Mesh* wedge = look.GetMesh();
  EXPECT_NEAR(wedge->Volume(), 1, 2e-3f);
  look.Shape = MeshShape::Cylinder;
  look.Axis = MeshAxis::Z;
  Vec3 lo, hi;
  look.GetMesh()->Bounds(lo, hi);
  // The length is Size.y = 1, so the cylinder reaches 0.5 along its axis, first z and then x.
  EXPECT_NEAR(hi.z, 0.5f, 1e-4f);
  look.Axis = MeshAxis::X;
  look.GetMesh()->Bounds(lo, hi);
  EXPECT_NEAR(hi.x, 0.5f, 1e-4f);
}

}  // namespace
