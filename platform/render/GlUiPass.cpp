// The UI pass: the draw list's quads blended over the 3D image, in as few draws as their
// order allows (UiBatches), each of one program (textured or plain), one texture and one
// blending state: opaque quads (a background, an opaque picture) are drawn without
// blending, and plain colours sample nothing. A software renderer pays for both at every
// pixel.
#include <algorithm>
#include <cstring>

#include "platform/render/DrawList.h"
#include "platform/render/GlInternal.h"
#include "platform/render/Picture.h"
#include "platform/render/UiBatches.h"

namespace platform {

namespace {
constexpr int kFloatsPerVertex = 8;  // x y, u v, r g b a

// An upright quad's edges run along pixel rows and columns: they look as sharp as the
// picture's own. A turned one's cut across pixels in steps.
bool Upright(const UiQuad& q) {
  return q.pos[0].y == q.pos[1].y && q.pos[1].x == q.pos[2].x && q.pos[2].y == q.pos[3].y && q.pos[3].x == q.pos[0].x;
}

// A picture's quad one pixel larger on every side, reaching into its texture's clear
// border: its outline then fades over a pixel, at any turn or fractional place, instead
// of stopping hard where multisampling would have smoothed it.
void GrowOverBorder(Vec2 pos[4], Vec2 uv[4]) {
  const Vec2 across = pos[1] - pos[0], up = pos[3] - pos[0];
  const float w = across.Length(), h = up.Length();
  if (!(w > 0.5f) || !(h > 0.5f)) return;
  const Vec2 ax = across * (1.0f / w), ay = up * (1.0f / h);
  const Vec2 du = (uv[1] - uv[0]) * (1.0f / w), dv = (uv[3] - uv[0]) * (1.0f / h);
  const float sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
  for (int k = 0; k < 4; ++k) {
    pos[k] = pos[k] + ax * sx[k] + ay * sy[k];
    uv[k] = uv[k] + du * sx[k] + dv * sy[k];
  }
}
}  // namespace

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
    gl::FloatAttributes({2, 2, 4});  // kFloatsPerVertex
    glBindVertexArray(0);
    uiQuadCapacity = cap;
  }

  // What each quad needs, then the draws they can share (UiBatches).
  uiKeys.clear();
  uiTextures.assign(list.quads.size(), nullptr);
  uiSoftEdges.assign(list.quads.size(), false);
  for (size_t i = 0; i < list.quads.size(); ++i) {
    const UiQuad& q = list.quads[i];
    GLuint texture = 0;  // a plain colour
    if (q.glyphPage >= 0) {
      texture = list.font ? GlyphPageTexture(*list.font, q.glyphPage) : whiteTexture;
    } else if (q.picture) {
      // Texels per screen pixel along the picture's wider side on screen.
      float wide = (q.pos[1] - q.pos[0]).Length(), high = (q.pos[3] - q.pos[0]).Length();
      float minification = std::max(static_cast<float>(q.picture->Width()) / std::max(wide, 1e-3f),
                                    static_cast<float>(q.picture->Height()) / std::max(high, 1e-3f));
      // A turned picture's outline fades over a pixel, from a texture with a clear border.
      uiTextures[i] = TextureEntryFor(q.picture, minification, !Upright(q));
      texture = uiTextures[i] ? uiTextures[i]->tex : whiteTexture;
      uiSoftEdges[i] = uiTextures[i] && uiTextures[i]->border > 0;
    }
    // A soft edge blends, however opaque the picture inside it.
    bool opaque = q.glyphPage < 0 && q.color.a >= 1 && q.BottomColor().a >= 1 &&
                  (!q.picture || (q.picture->IsOpaque() && !uiSoftEdges[i]));
    uiKeys.push_back({texture, !opaque});
  }
  BatchUiQuads(list.quads, uiKeys, uiBatches);

  uiVertices.clear();
  uiVertices.reserve(list.quads.size() * 4 * kFloatsPerVertex);
  for (const UiBatch& b : uiBatches)
    for (uint32_t i : b.quads) {
      const UiQuad& q = list.quads[i];
      Vec2 pos[4] = {q.pos[0], q.pos[1], q.pos[2], q.pos[3]};
      Vec2 uv[4] = {q.uv[0], q.uv[1], q.uv[2], q.uv[3]};
      if (const gl::TextureEntry* t = uiTextures[i]) {
        if (uiSoftEdges[i]) GrowOverBorder(pos, uv);
        for (Vec2& c : uv) c = {t->U(c.x), t->V(c.y)};  // into the picture's part of its texture
      }
      const Color bottom = q.BottomColor();
      for (int k = 0; k < 4; ++k) {
        const Color& c = k < 2 ? bottom : q.color;  // corners 0 and 1 are the bottom edge
        uiVertices.insert(uiVertices.end(), {pos[k].x, pos[k].y, uv[k].x, uv[k].y, c.r, c.g, c.b, c.a});
      }
    }
  glBindVertexArray(uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(uiVertices.size() * sizeof(float)), uiVertices.data());

  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // the UI shaders' output is premultiplied
  for (gl::Program* p : {&uiPlain, &ui}) {
    glUseProgram(p->id);
    glUniform2f(p->U("uScreen"), static_cast<float>(w), static_cast<float>(h));
  }
  glUniform1i(ui.U("uTex"), 0);  // ui is the program in use now
  glActiveTexture(GL_TEXTURE0);

  GLuint program = ui.id;
  size_t first = 0;
  for (const UiBatch& b : uiBatches) {
    GLuint want = b.key.texture ? ui.id : uiPlain.id;
    if (want != program) glUseProgram(program = want);
    if (b.key.blended) glEnable(GL_BLEND);
    else glDisable(GL_BLEND);
    if (b.key.texture) glBindTexture(GL_TEXTURE_2D, b.key.texture);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quads.size() * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(first * 6 * sizeof(uint32_t)));
    first += b.quads.size();
    ++stats.uiBatches;
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

}  // namespace platform
