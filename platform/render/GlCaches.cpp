// GPU copies of meshes, pictures and glyph pages, keyed by their owners and released
// once an owner has gone or has not been drawn for a while.
#include <vector>

#include "platform/render/DrawList.h"
#include "platform/render/GlInternal.h"
#include "platform/render/Picture.h"

namespace platform {

namespace {
constexpr long kIdleFrames = 600;  // ten seconds at 60 frames per second
}

gl::MeshEntry* GlRenderer::Impl::MeshFor(const std::shared_ptr<const Mesh>& m) {
  if (!m || m->Empty() || m->normals.size() != m->positions.size()) return nullptr;
  auto it = meshes.find(m.get());
  // The same address may have been reused by a new mesh after the old one went.
  if (it != meshes.end() && it->second.owner.lock() != m) {
    glDeleteVertexArrays(1, &it->second.vao);
    glDeleteBuffers(1, &it->second.vbo);
    glDeleteBuffers(1, &it->second.ibo);
    meshes.erase(it);
    it = meshes.end();
  }
  if (it == meshes.end()) {
    gl::MeshEntry e;
    e.owner = m;
    std::vector<float> data;
    data.reserve(m->positions.size() * 6);
    for (size_t i = 0; i < m->positions.size(); ++i) {
      const Vec3& p = m->positions[i];
      const Vec3& n = m->normals[i];
      data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }
    // Indices past the end of the positions would read outside the buffer.
    std::vector<uint32_t> indices;
    indices.reserve(m->indices.size());
    for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
      uint32_t a = m->indices[i], b = m->indices[i + 1], c = m->indices[i + 2];
      if (a < m->positions.size() && b < m->positions.size() && c < m->positions.size())
        indices.insert(indices.end(), {a, b, c});
    }
    if (indices.empty()) return nullptr;
    Vec3 mn, mx;
    m->Bounds(mn, mx);
    e.boundsMin = mn;
    e.boundsSize = mx - mn;
    glGenVertexArrays(1, &e.vao);
    glBindVertexArray(e.vao);
    glGenBuffers(1, &e.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &e.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);
    e.count = static_cast<GLsizei>(indices.size());
    it = meshes.emplace(m.get(), e).first;
  }
  it->second.lastUsed = frame;
  return &it->second;
}

GLuint GlRenderer::Impl::TextureFor(const std::shared_ptr<const Picture>& p) {
  if (!p || p->Width() <= 0 || p->Height() <= 0 ||
      p->Pixels().size() != static_cast<size_t>(p->Width()) * static_cast<size_t>(p->Height()) * 4)
    return whiteTexture;
  auto it = textures.find(p.get());
  if (it != textures.end() && it->second.owner.lock() != std::static_pointer_cast<const void>(p)) {
    glDeleteTextures(1, &it->second.tex);
    textures.erase(it);
    it = textures.end();
  }
  if (it == textures.end()) {
    gl::TextureEntry e;
    e.owner = std::static_pointer_cast<const void>(p);
    glGenTextures(1, &e.tex);
    glBindTexture(GL_TEXTURE_2D, e.tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Premultiplied, so that filtering and mipmaps never bleed the colour of transparent
    // texels (often black) into the edges of a shape.
    std::vector<uint8_t> px = p->Pixels();
    for (size_t i = 0; i < px.size(); i += 4) {
      const unsigned a = px[i + 3];
      for (size_t c = 0; c < 3; ++c) px[i + c] = static_cast<uint8_t>((px[i + c] * a + 127) / 255);
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, p->Width(), p->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    // The placeholder checker stays a crisp checker at any size.
    bool crisp = p->IsPlaceholder();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, crisp ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, crisp ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    it = textures.emplace(p.get(), e).first;
  }
  it->second.lastUsed = frame;
  return it->second.tex;
}

GLuint GlRenderer::Impl::GlyphPageTexture(const GlyphAtlas& font, int page) {
  if (page < 0 || page >= font.PageCount()) return whiteTexture;
  if (glyphPages.size() <= static_cast<size_t>(page)) glyphPages.resize(static_cast<size_t>(page) + 1);
  gl::GlyphPageEntry& e = glyphPages[static_cast<size_t>(page)];
  if (!e.tex) {
    glGenTextures(1, &e.tex);
    glBindTexture(GL_TEXTURE_2D, e.tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  if (e.font != &font || e.version != font.PageVersion(page) || e.generation != font.Generation()) {
    glBindTexture(GL_TEXTURE_2D, e.tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, GlyphAtlas::kPageSize, GlyphAtlas::kPageSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 font.PagePixels(page));
    e.version = font.PageVersion(page);
    e.generation = font.Generation();
    e.font = &font;
  }
  return e.tex;
}

void GlRenderer::Impl::Sweep() {
  for (auto it = meshes.begin(); it != meshes.end();) {
    if (it->second.owner.expired() || frame - it->second.lastUsed > kIdleFrames) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ibo);
      it = meshes.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures.begin(); it != textures.end();) {
    if (it->second.owner.expired() || frame - it->second.lastUsed > kIdleFrames) {
      glDeleteTextures(1, &it->second.tex);
      it = textures.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace platform
