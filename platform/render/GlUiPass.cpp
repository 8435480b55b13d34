// The UI pass: the draw list's quads in order, in batches of one texture, blended over the
// 3D image.
#include <algorithm>
#include <cstring>

#include "platform/render/DrawList.h"
#include "platform/render/GlInternal.h"
#include "platform/render/Picture.h"

namespace platform {

namespace {
constexpr int kFloatsPerVertex = 9;  // x y, u v, r g b a, mode
}

void GlRenderer::Impl::DrawUi(const UiDrawList& list, int w, int h, RenderStats& stats) {
  stats.uiQuads = static_cast<int>(list.quads.size());
  stats.uiBatches = 0;
  if (list.quads.empty()) return;

  if (uiQuadCapacity < list.quads.size()) {
    size_t cap = std::max<size_t>(256, uiQuadCapacity);
    while (cap < list.quads.size()) cap *= 2;
    std::vector<uint32_t> idx(cap * 6);
    for (uint32_t q = 0; q < cap; ++q) {
      const uint32_t b = q * 4;
      const uint32_t tri[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
      std::memcpy(&idx[q * 6], tri, sizeof tri);
    }
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(cap * 4 * kFloatsPerVertex * sizeof(float)), nullptr,
                 GL_DYNAMIC_DRAW);
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
    glBindVertexArray(0);
    uiQuadCapacity = cap;
  }

  uiVertices.clear();
  uiVertices.reserve(list.quads.size() * 4 * kFloatsPerVertex);
  for (const UiQuad& q : list.quads) {
    float mode = q.glyphPage >= 0 ? 1.0f : (q.picture ? 0.0f : 2.0f);
    for (int k = 0; k < 4; ++k)
      uiVertices.insert(uiVertices.end(), {q.pos[k].x, q.pos[k].y, q.uv[k].x, q.uv[k].y, q.color.r, q.color.g,
                                           q.color.b, q.color.a, mode});
  }
  glBindVertexArray(uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(uiVertices.size() * sizeof(float)), uiVertices.data());

  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // the UI shader's output is premultiplied
  glUseProgram(ui.id);
  glUniform2f(ui.U("uScreen"), static_cast<float>(w), static_cast<float>(h));
  glUniform1i(ui.U("uTex"), 0);
  glActiveTexture(GL_TEXTURE0);

  // A batch runs while the quads agree on a texture; plain colours agree with any.
  auto textureOf = [&](const UiQuad& q) -> GLuint {
    if (q.glyphPage >= 0) return list.font ? GlyphPageTexture(*list.font, q.glyphPage) : whiteTexture;
    return q.picture ? TextureFor(q.picture) : 0;
  };
  size_t start = 0;
  GLuint current = 0;
  auto flush = [&](size_t end) {
    if (end == start) return;
    glBindTexture(GL_TEXTURE_2D, current ? current : whiteTexture);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((end - start) * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(start * 6 * sizeof(uint32_t)));
    ++stats.uiBatches;
    start = end;
  };
  for (size_t i = 0; i < list.quads.size(); ++i) {
    GLuint t = textureOf(list.quads[i]);
    if (t == 0) continue;
    if (current != 0 && t != current) {
      flush(i);
    }
    current = t;
  }
  flush(list.quads.size());
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

}  // namespace platform
