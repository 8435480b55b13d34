// Opaque meshes without a picture, gathered into one vertex buffer in world space and
// drawn at once. A software renderer stores the whole shading state again for each draw
// whose uniforms changed (tens of kilobytes a time), so a scene of small meshes costs
// more in draws than in triangles; the batch is built again only when a mesh in it
// moved, changed colour or was swapped for another.
//
// Each triangle is wound to face the way its vertex normals point, whatever the mesh's
// own order or a mirroring placement, so the solid meshes (put first) can be drawn
// without their faces turned from the camera: half their triangles, and the pixels of
// the far side that the near side would cover again. Where highlights are seen from
// afar, the flat faces (boxes, wedges, fragments, caps) are drawn apart from the curved
// ones, lit at their vertices.
#include <cstring>
#include <utility>

#include "platform/render/GlInternal.h"

namespace platform {

namespace {
// Position, normal (world space), colour; for a box, the vertex's place from the box's
// centre and the box's half size, both along its own axes in world units (the bevel).
constexpr int kFloatsPerVertex = 16;

bool SameParts(const std::vector<gl::MeshBatchPart>& parts, const std::vector<const MeshDraw*>& draws) {
  if (parts.size() != draws.size()) return false;
  for (size_t i = 0; i < parts.size(); ++i) {
    const MeshDraw& d = *draws[i];
    const gl::MeshBatchPart& p = parts[i];
    if (p.mesh != d.mesh || std::memcmp(p.model.m, d.model.m, sizeof p.model.m) != 0 ||
        std::memcmp(&p.color, &d.color, sizeof p.color) != 0)
      return false;
  }
  return true;
}

// A triangle whose vertex normals agree, to within rounding, is lit alike all over while
// its highlight is seen from afar: the vertices' light is every pixel's.
bool Flat(Vec3 a, Vec3 b, Vec3 c) {
  const float la = a.Length(), lb = b.Length(), lc = c.Length();
  if (!(la > 0) || !(lb > 0) || !(lc > 0)) return false;
  const float ab = Vec3::Dot(a, b) / (la * lb), ac = Vec3::Dot(a, c) / (la * lc);
  return ab > 1 - 1e-7f && ac > 1 - 1e-7f;
}
}  // namespace

bool GlRenderer::Impl::UpdateMeshBatch(const std::vector<const MeshDraw*>& draws) {
  gl::MeshBatch& b = meshBatch;
  if (b.vao && b.faceLit == faceLit && SameParts(b.parts, draws)) return b.count > 0;
  b.parts.clear();
  b.faceLit = faceLit;
  // Kept from batch to batch: a box moving every frame re-batches without allocating.
  static thread_local std::vector<float> vertices;
  static thread_local std::vector<uint32_t> ranges[static_cast<int>(gl::BatchRange::Count)], indices;
  vertices.clear();
  for (auto& r : ranges) r.clear();
  indices.clear();
  for (const MeshDraw* d : draws) {
    b.parts.push_back({d->mesh, d->model, d->color});
    const Mesh& m = *d->mesh;
    if (m.normals.size() != m.positions.size()) continue;
    const Mat4 inverse = d->model.Inverse();  // its transpose carries normals under any scale
    // Along the box's own axes in world units: its placement's scale on each axis.
    Vec3 scale{}, centre{}, half{};
    if (d->box) {
      Vec3 lo, hi;
      m.Bounds(lo, hi);
      centre = (lo + hi) * 0.5f;
      for (int a = 0; a < 3; ++a)
        (&scale.x)[a] = Vec3{d->model.At(0, a), d->model.At(1, a), d->model.At(2, a)}.Length();
      half = {(hi.x - lo.x) * 0.5f * scale.x, (hi.y - lo.y) * 0.5f * scale.y, (hi.z - lo.z) * 0.5f * scale.z};
    }
    const auto base = static_cast<uint32_t>(vertices.size() / kFloatsPerVertex);
    const size_t first = vertices.size();
    for (size_t i = 0; i < m.positions.size(); ++i) {
      const Vec3 p = d->model.TransformPoint(m.positions[i]);
      const Vec3& n0 = m.normals[i];
      Vec3 n{inverse.At(0, 0) * n0.x + inverse.At(1, 0) * n0.y + inverse.At(2, 0) * n0.z,
             inverse.At(0, 1) * n0.x + inverse.At(1, 1) * n0.y + inverse.At(2, 1) * n0.z,
             inverse.At(0, 2) * n0.x + inverse.At(1, 2) * n0.y + inverse.At(2, 2) * n0.z};
      const Vec3 q = m.positions[i] - centre;
      vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z, d->color.r, d->color.g, d->color.b, d->color.a,
                                       q.x * scale.x, q.y * scale.y, q.z * scale.z, half.x, half.y, half.z});
    }
    // Indices past the end of the positions would read another mesh's vertices.
    auto at = [&](uint32_t v, size_t offset) {
      const float* f = &vertices[first + v * kFloatsPerVertex + offset];
      return Vec3{f[0], f[1], f[2]};
    };
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
      uint32_t t[3] = {m.indices[i], m.indices[i + 1], m.indices[i + 2]};
      if (t[0] >= m.positions.size() || t[1] >= m.positions.size() || t[2] >= m.positions.size()) continue;
      const Vec3 p0 = at(t[0], 0), face = Vec3::Cross(at(t[1], 0) - p0, at(t[2], 0) - p0);
      const Vec3 n0 = at(t[0], 3), n1 = at(t[1], 3), n2 = at(t[2], 3);
      // Counter-clockwise as seen from the side its normals face: in the left-handed world
      // the cross product of such a triangle's edges points the other way.
      if (Vec3::Dot(face, n0 + n1 + n2) > 0) std::swap(t[1], t[2]);
      gl::BatchRange range = d->solid ? (faceLit && Flat(n0, n1, n2) ? gl::BatchRange::SolidFlat
                                                                        : gl::BatchRange::SolidSmooth)
                                      : (faceLit && Flat(n0, n1, n2) ? gl::BatchRange::OpenFlat
                                                                        : gl::BatchRange::OpenSmooth);
      ranges[static_cast<int>(range)].insert(ranges[static_cast<int>(range)].end(),
                                             {base + t[0], base + t[1], base + t[2]});
    }
  }
  for (int r = 0; r < static_cast<int>(gl::BatchRange::Count); ++r) {
    b.ranges[r] = static_cast<GLsizei>(ranges[r].size());
    indices.insert(indices.end(), ranges[r].begin(), ranges[r].end());
  }
  if (!b.vao) {
    glGenVertexArrays(1, &b.vao);
    glGenBuffers(1, &b.vbo);
    glGenBuffers(1, &b.ibo);
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
    gl::FloatAttributes({3, 3, 4, 3, 3});  // kFloatsPerVertex
  } else {
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
  }
  // New storage each time: the driver never waits for a frame still reading the old.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
               GL_DYNAMIC_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
               GL_DYNAMIC_DRAW);
  glBindVertexArray(0);
  b.count = static_cast<GLsizei>(indices.size());
  return b.count > 0;
}

void GlRenderer::Impl::DeleteMeshBatch() {
  glDeleteVertexArrays(1, &meshBatch.vao);
  glDeleteBuffers(1, &meshBatch.vbo);
  glDeleteBuffers(1, &meshBatch.ibo);
  meshBatch = {};
}

}  // namespace platform
