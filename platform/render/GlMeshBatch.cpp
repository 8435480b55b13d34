// Opaque meshes without a picture, gathered into one vertex buffer in world space and
// drawn at once. A software renderer stores the whole shading state again for each draw
// whose uniforms changed (tens of kilobytes a time), so a scene of small meshes costs
// more in draws than in triangles; the batch is built again only when a mesh in it
// moved, changed colour or was swapped for another.
#include <cstring>

#include "platform/render/GlInternal.h"

namespace platform {

namespace {
constexpr int kFloatsPerVertex = 10;  // position, normal (world space), colour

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
}  // namespace

GLsizei GlRenderer::Impl::UpdateMeshBatch(const std::vector<const MeshDraw*>& draws) {
  gl::MeshBatch& b = meshBatch;
  if (b.vao && SameParts(b.parts, draws)) return b.count;
  b.parts.clear();
  std::vector<float> vertices;
  std::vector<uint32_t> indices;
  for (const MeshDraw* d : draws) {
    b.parts.push_back({d->mesh, d->model, d->color});
    const Mesh& m = *d->mesh;
    if (m.normals.size() != m.positions.size()) continue;
    const Mat4 inverse = d->model.Inverse();  // its transpose carries normals under any scale
    const auto base = static_cast<uint32_t>(vertices.size() / kFloatsPerVertex);
    for (size_t i = 0; i < m.positions.size(); ++i) {
      const Vec3 p = d->model.TransformPoint(m.positions[i]);
      const Vec3& n0 = m.normals[i];
      Vec3 n{inverse.At(0, 0) * n0.x + inverse.At(1, 0) * n0.y + inverse.At(2, 0) * n0.z,
             inverse.At(0, 1) * n0.x + inverse.At(1, 1) * n0.y + inverse.At(2, 1) * n0.z,
             inverse.At(0, 2) * n0.x + inverse.At(1, 2) * n0.y + inverse.At(2, 2) * n0.z};
      vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z, d->color.r, d->color.g, d->color.b, d->color.a});
    }
    // Indices past the end of the positions would read another mesh's vertices.
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
      const uint32_t t[3] = {m.indices[i], m.indices[i + 1], m.indices[i + 2]};
      if (t[0] < m.positions.size() && t[1] < m.positions.size() && t[2] < m.positions.size())
        indices.insert(indices.end(), {base + t[0], base + t[1], base + t[2]});
    }
  }
  if (!b.vao) {
    glGenVertexArrays(1, &b.vao);
    glGenBuffers(1, &b.vbo);
    glGenBuffers(1, &b.ibo);
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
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
  return b.count;
}

void GlRenderer::Impl::DeleteMeshBatch() {
  glDeleteVertexArrays(1, &meshBatch.vao);
  glDeleteBuffers(1, &meshBatch.vbo);
  glDeleteBuffers(1, &meshBatch.ibo);
  meshBatch = {};
}

}  // namespace platform
