// GPU copies of meshes, pictures and glyph pages, keyed by their owners and released
// once an owner has gone or has not been drawn for a while.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/render/DrawList.h"
#include "platform/render/GlInternal.h"
#include "platform/render/Picture.h"

namespace platform {

namespace {
constexpr long kIdleFrames = 600;  // ten seconds at 60 frames per second
}

void gl::FloatAttributes(std::initializer_list<int> sizes) {
  GLsizei stride = 0;
  for (int n : sizes) stride += n * static_cast<GLsizei>(sizeof(float));
  GLuint index = 0;
  uintptr_t offset = 0;
  for (int n : sizes) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index++, n, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
    offset += static_cast<uintptr_t>(n) * sizeof(float);
  }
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
    gl::FloatAttributes({3, 3});  // position, normal
    glBindVertexArray(0);
    e.count = static_cast<GLsizei>(indices.size());
    it = meshes.emplace(m.get(), e).first;
  }
  it->second.lastUsed = frame;
  return &it->second;
}

namespace {
// Past this many texels per screen pixel plain linear filtering starts to shimmer; a
// picture drawn at about its size (UI art, as a rule) needs no mipmaps.
constexpr float kMipmapFrom = 1.5f;

// Premultiplied, so that filtering and mipmaps never bleed the colour of transparent
// texels (often black) into the edges of a shape.
std::vector<uint8_t> Premultiplied(const std::vector<uint8_t>& rgba) {
  std::vector<uint8_t> px(rgba);
  for (size_t i = 0; i + 3 < px.size(); i += 4) {
    const unsigned a = px[i + 3];
    for (size_t c = 0; c < 3; ++c) px[i + c] = static_cast<uint8_t>((px[i + c] * a + 127) / 255);
  }
  return px;
}

// The next level of a mipmap chain: each texel the mean of up to 2×2 below it. Made here
// rather than by glGenerateMipmap, which a software renderer runs as a shader of its own
// to compile (the bulk of a start's texture time and memory there).
std::vector<uint8_t> HalfSize(const std::vector<uint8_t>& src, int w, int h, int& nw, int& nh) {
  nw = std::max(1, w / 2);
  nh = std::max(1, h / 2);
  std::vector<uint8_t> out(static_cast<size_t>(nw) * static_cast<size_t>(nh) * 4);
  for (int y = 0; y < nh; ++y)
    for (int x = 0; x < nw; ++x) {
      const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
      const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
      for (int c = 0; c < 4; ++c) {
        auto at = [&](int xx, int yy) {
          const size_t from = (static_cast<size_t>(yy) * static_cast<size_t>(w) + static_cast<size_t>(xx)) * 4;
          return static_cast<unsigned>(src[from + static_cast<size_t>(c)]);
        };
        const size_t to = (static_cast<size_t>(y) * static_cast<size_t>(nw) + static_cast<size_t>(x)) * 4;
        const unsigned sum = at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1);
        out[to + static_cast<size_t>(c)] = static_cast<uint8_t>((sum + 2) / 4);
      }
    }
  return out;
}

// A ring of `border` clear texels around the pixels: a quad drawn one pixel larger than
// its picture then fades out over its own edge, which keeps a turned picture's outline
// smooth without multisampling.
std::vector<uint8_t> WithBorder(const std::vector<uint8_t>& px, int w, int h, int border) {
  if (border == 0) return px;
  const size_t bw = static_cast<size_t>(w + 2 * border), row = static_cast<size_t>(w) * 4;
  std::vector<uint8_t> out(bw * static_cast<size_t>(h + 2 * border) * 4, 0);
  for (int y = 0; y < h; ++y)
    std::memcpy(&out[((static_cast<size_t>(y + border)) * bw + static_cast<size_t>(border)) * 4],
                &px[static_cast<size_t>(y) * row], row);
  return out;
}

// Uploads a picture's pixels into the bound texture, with its whole mipmap chain or none.
void Upload(const Picture& p, int border, bool mipmaps) {
  int w = p.Width() + 2 * border, h = p.Height() + 2 * border;
  std::vector<uint8_t> px = WithBorder(Premultiplied(p.Pixels()), p.Width(), p.Height(), border);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  for (int level = 1; mipmaps && (w > 1 || h > 1); ++level) {
    int nw = 0, nh = 0;
    px = HalfSize(px, w, h, nw, nh);
    w = nw;
    h = nh;
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  }
}
}  // namespace

GLuint GlRenderer::Impl::TextureFor(const std::shared_ptr<const Picture>& p, float minification) {
  const gl::TextureEntry* e = TextureEntryFor(p, minification);
  return e ? e->tex : whiteTexture;
}

const gl::TextureEntry* GlRenderer::Impl::TextureEntryFor(const std::shared_ptr<const Picture>& p, float minification,
                                                          bool bordered) {
  if (!p || p->Width() <= 0 || p->Height() <= 0) return nullptr;
  bordered = bordered && !p->IsPlaceholder();
  auto& textures = bordered ? borderedTextures : this->textures;
  auto it = textures.find(p.get());
  if (it != textures.end() && it->second.owner.lock() != std::static_pointer_cast<const void>(p)) {
    glDeleteTextures(1, &it->second.tex);
    textures.erase(it);
    it = textures.end();
  }
  const bool wantMipmaps = minification > kMipmapFrom && !p->IsPlaceholder();
  if (it == textures.end() || (wantMipmaps && !it->second.mipmapped)) {
    if (p->Pixels().size() != static_cast<size_t>(p->Width()) * static_cast<size_t>(p->Height()) * 4)
      return nullptr;
    if (it == textures.end()) {
      gl::TextureEntry e;
      e.owner = std::static_pointer_cast<const void>(p);
      e.crisp = p->IsPlaceholder();
      e.border = bordered ? 1 : 0;
      e.width = p->Width();
      e.height = p->Height();
      glGenTextures(1, &e.tex);
      it = textures.emplace(p.get(), e).first;
    }
    gl::TextureEntry& e = it->second;
    glBindTexture(GL_TEXTURE_2D, e.tex);
    Upload(*p, e.border, wantMipmaps);
    e.mipmapped = wantMipmaps;
    // The placeholder checker stays a crisp checker at any size.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    e.crisp ? GL_NEAREST : (e.mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, e.crisp ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    p->ReleasePixels();  // the texture has them now; a file's picture can read them again
  }
  it->second.lastUsed = frame;
  return &it->second;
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
    // Coverage in every channel: the UI shader multiplies the premultiplied colour by it.
    for (GLenum c : {GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B, GL_TEXTURE_SWIZZLE_A})
      glTexParameteri(GL_TEXTURE_2D, c, GL_RED);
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
  for (auto* map : {&textures, &borderedTextures})
    for (auto it = map->begin(); it != map->end();) {
      if (it->second.owner.expired() || frame - it->second.lastUsed > kIdleFrames) {
        glDeleteTextures(1, &it->second.tex);
        it = map->erase(it);
      } else {
        ++it;
      }
    }
}

}  // namespace platform
