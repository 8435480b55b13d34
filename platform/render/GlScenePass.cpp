// The 3D pass: the shadow map from the directional light (drawn again only when a caster
// or the light moved), then lit meshes, opaque ones first and see-through ones after them
// from far to near.
#include <algorithm>
#include <cmath>

#include "platform/render/GlInternal.h"

namespace platform {

namespace {

struct DrawItem {
  gl::MeshEntry* mesh;
  const MeshDraw* draw;
  float viewDepth;
};

// Upper 3×3 of the inverse transpose, column-major, for normals under non-uniform scale.
void NormalMatrix(const Mat4& model, float out[9]) {
  Mat4 inv = model.Inverse();
  for (int col = 0; col < 3; ++col)
    for (int row = 0; row < 3; ++row) out[col * 3 + row] = inv.At(col, row);
}

// The bounds of a mesh's corners as seen by `view` (the light's, say).
void BoundsIn(const Mat4& view, const DrawItem& it, Vec3& mn, Vec3& mx) {
  Vec3 b0 = it.mesh->boundsMin, b1 = it.mesh->boundsMin + it.mesh->boundsSize;
  for (int i = 0; i < 8; ++i) {
    Vec3 c{(i & 1) ? b1.x : b0.x, (i & 2) ? b1.y : b0.y, (i & 4) ? b1.z : b0.z};
    Vec3 w = view.TransformPoint(it.draw->model.TransformPoint(c));
    mn = {std::min(mn.x, w.x), std::min(mn.y, w.y), std::min(mn.z, w.z)};
    mx = {std::max(mx.x, w.x), std::max(mx.y, w.y), std::max(mx.z, w.z)};
  }
}

// The light's projection: across, just what the casters cover (no shadow falls elsewhere,
// so the map's texels are spent where shadows are), snapped to whole texels so that a
// still shadow keeps its outline while others move; along the light, every receiver
// within reach of the casters, so that each finds its depth in range. False for bounds
// past reason.
bool FitShadowMap(const std::vector<DrawItem>& items, Quat lightRotation, int mapSize, Mat4& lightViewProj) {
  const Mat4 view = Mat4::View({}, lightRotation);
  Vec3 cmn{1e30f, 1e30f, 1e30f}, cmx{-1e30f, -1e30f, -1e30f}, amn = cmn, amx = cmx;
  for (const DrawItem& it : items) {
    BoundsIn(view, it, amn, amx);
    if (it.draw->castsShadow) BoundsIn(view, it, cmn, cmx);
  }
  float size = std::max({cmx.x - cmn.x, cmx.y - cmn.y, 0.01f}) * 1.04f;
  if (!std::isfinite(size) || size > 1e5f || !std::isfinite(amn.z) || !std::isfinite(amx.z)) return false;
  // Whole powers of two in size and whole texels in place: small moves of the casters
  // then leave the grid, and with it still shadows, as they were.
  size = std::exp2(std::ceil(std::log2(size)));
  const float texel = size / static_cast<float>(mapSize);
  const float cx = std::round((cmn.x + cmx.x) * 0.5f / texel) * texel;
  const float cy = std::round((cmn.y + cmx.y) * 0.5f / texel) * texel;
  // Along the light, no further than a shadow can usefully reach past the casters: the
  // map's depth steps and its bias grow with the range, and a ground stretching to the
  // horizon would otherwise lift every shadow off the surface it falls on. Farther
  // receivers are lit, as they would be in any case.
  const float reach = size * 2.0f + 16.0f;
  const float lo = std::max(amn.z, cmn.z - reach), hi = std::min(amx.z, cmx.z + reach);
  const float depth = std::max(hi - lo, 0.01f) * 0.02f;
  lightViewProj = Mat4::Orthographic(cx - size * 0.5f, cx + size * 0.5f, cy - size * 0.5f, cy + size * 0.5f,
                                     lo - depth, hi + depth) *
                  view;
  return true;
}

void DrawMesh(const gl::MeshEntry& m) {
  glBindVertexArray(m.vao);
  glDrawElements(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr);
}

}  // namespace

namespace {
GLuint DepthTexture(int size) {
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return tex;
}

// A framebuffer of `depth` alone; 0 when the driver will not take it.
GLuint DepthFramebuffer(GLuint depth) {
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return fbo;
  glDeleteFramebuffers(1, &fbo);
  return 0;
}
}  // namespace

void GlRenderer::Impl::DeleteShadowMap() {
  glDeleteFramebuffers(1, &shadowFbo);
  glDeleteTextures(1, &shadowTex);
  glDeleteFramebuffers(1, &shadowDrawFbo);
  glDeleteTextures(1, &shadowDrawTex);
  shadowFbo = shadowTex = shadowDrawFbo = shadowDrawTex = 0;
}

bool GlRenderer::Impl::EnsureShadowMap(int size) {
  if (shadowFbo && shadowSize == size) return true;
  DeleteShadowMap();
  shadowSize = size;
  shadowValid = false;
  shadowTex = DepthTexture(size);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  shadowFbo = DepthFramebuffer(shadowTex);
  if (shadowFbo && copyShadowMap) {
    shadowDrawTex = DepthTexture(size);
    shadowDrawFbo = DepthFramebuffer(shadowDrawTex);
  }
  if (!shadowFbo || (copyShadowMap && !shadowDrawFbo)) {
    DeleteShadowMap();
    return false;
  }
  return true;
}

namespace {
// What the shadow map shows: the light's projection and each caster's mesh and placement.
void ShadowKey(const Mat4& lightViewProj, const std::vector<DrawItem>& items, std::vector<float>& key,
               std::vector<std::shared_ptr<const Mesh>>& meshes) {
  key.assign(lightViewProj.m, lightViewProj.m + 16);
  meshes.clear();
  for (const DrawItem& it : items) {
    if (!it.draw->castsShadow) continue;
    meshes.push_back(it.draw->mesh);
    key.insert(key.end(), it.draw->model.m, it.draw->model.m + 16);
  }
}
}  // namespace

void GlRenderer::Impl::DrawScene(const SceneDrawList& scene, int w, int h, RenderStats& stats) {
  stats.meshes = stats.shadowCasters = 0;
  const Color bg = scene.background;
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(bg.r, bg.g, bg.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!scene.hasCamera) return;
  const Mat4& view = scene.view;
  Mat4 viewProj = scene.projection * view;
  if (scene.meshes.empty()) {
    DrawSky(scene, viewProj);
    glBindVertexArray(0);
    return;
  }
  if (!Ensure3dPrograms()) return;

  // Lists kept from frame to frame (and sorts that need no buffer): a steady scene draws
  // without allocating.
  static thread_local std::vector<DrawItem> items, scratch;
  static thread_local std::vector<const MeshDraw*> batched;
  static thread_local std::vector<float> key;
  static thread_local std::vector<std::shared_ptr<const Mesh>> keyMeshes;
  items.clear();
  for (const MeshDraw& d : scene.meshes) {
    gl::MeshEntry* e = MeshFor(d.mesh);
    if (!e) continue;
    items.push_back({e, &d, view.TransformPoint({d.model.m[12], d.model.m[13], d.model.m[14]}).z});
  }
  if (items.empty()) return;

  const LightSetup& light = scene.light;
  Vec3 lightDir = (light.rotation * Vec3::Forward()).Normalized();
  Mat4 lightViewProj;
  bool shadows = false;
  int casters = 0;
  for (const DrawItem& it : items) casters += it.draw->castsShadow ? 1 : 0;
  if (light.shadows && options.shadowMapSize > 0 && casters > 0 && EnsureShadowMap(options.shadowMapSize)) {
    if (FitShadowMap(items, light.rotation, shadowSize, lightViewProj)) {
      ShadowKey(lightViewProj, items, key, keyMeshes);
      if (!shadowValid || key != shadowKey || keyMeshes != shadowKeyMeshes) {
        glBindFramebuffer(GL_FRAMEBUFFER, copyShadowMap ? shadowDrawFbo : shadowFbo);
        glViewport(0, 0, shadowSize, shadowSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.0f);
        glUseProgram(depth.id);
        for (const DrawItem& it : items) {
          if (!it.draw->castsShadow) continue;
          Mat4 mvp = lightViewProj * it.draw->model;
          glUniformMatrix4fv(depth.U("uMvp"), 1, GL_FALSE, mvp.m);
          DrawMesh(*it.mesh);
          ++stats.shadowCasters;
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        if (copyShadowMap) {
          // Same format and size: a plain copy, no drawing.
          glBindFramebuffer(GL_READ_FRAMEBUFFER, shadowDrawFbo);
          glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFbo);
          glBlitFramebuffer(0, 0, shadowSize, shadowSize, 0, 0, shadowSize, shadowSize, GL_DEPTH_BUFFER_BIT,
                            GL_NEAREST);
        }
        ++stats.shadowMapDraws;
        shadowKey.swap(key);
        shadowKeyMeshes.swap(keyMeshes);
        shadowValid = true;
        BindScene(w, h);
      }
      shadows = true;
    }
  }

  // Opaque meshes near to far, so that the depth test spares the shading of what they
  // hide; see-through ones after them, far to near.
  keyMeshes.clear();  // what an earlier shadow map showed need not live on here
  // Stable partitions by copying through the kept scratch list, in order.
  auto partition = [](std::vector<DrawItem>::iterator first, std::vector<DrawItem>::iterator last, auto&& pred) {
    scratch.assign(first, last);
    auto out = first;
    for (const DrawItem& it : scratch)
      if (pred(it)) *out++ = it;
    const auto split = out;
    for (const DrawItem& it : scratch)
      if (!pred(it)) *out++ = it;
    return split;
  };
  const auto firstClear = partition(items.begin(), items.end(), [](const DrawItem& a) { return a.draw->color.a >= 1; });
  // Stable by depth: ties keep their order in the list, told by the draws' places in it.
  std::sort(items.begin(), firstClear, [](const DrawItem& a, const DrawItem& b) {
    return a.viewDepth < b.viewDepth || (!(b.viewDepth < a.viewDepth) && a.draw < b.draw);
  });
  std::sort(firstClear, items.end(), [](const DrawItem& a, const DrawItem& b) { return a.viewDepth > b.viewDepth; });
  // The opaque meshes without a picture go first, in one draw (GlMeshBatch), still near
  // to far among themselves.
  const auto firstSingle = partition(items.begin(), firstClear, [](const DrawItem& a) { return a.draw->texture == nullptr; });
  batched.clear();
  if (firstSingle - items.begin() >= 2) {
    for (auto it = items.begin(); it != firstSingle; ++it)
      if (it->draw->solid) batched.push_back(it->draw);
    for (auto it = items.begin(); it != firstSingle; ++it)
      if (!it->draw->solid) batched.push_back(it->draw);
  }

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_CULL_FACE);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadows ? shadowTex : 0);
  glActiveTexture(GL_TEXTURE0);
  const float hazeStart = scene.hazeStart;
  const float hazeScale = scene.hazeEnd > scene.hazeStart ? 1.0f / (scene.hazeEnd - scene.hazeStart) : 0.0f;
  // Each program variant in use gets this frame's camera and light once.
  bool framed[kMeshVariants] = {};
  gl::Program* current = nullptr;
  auto use = [&](gl::Program* p) -> gl::Program* {
    if (!p || p == current) return p;
    glUseProgram(p->id);
    current = p;
    bool& done = framed[p - meshPrograms];
    if (done) return p;
    done = true;
    glUniformMatrix4fv(p->U("uViewProj"), 1, GL_FALSE, viewProj.m);
    glUniformMatrix4fv(p->U("uLightViewProj"), 1, GL_FALSE, lightViewProj.m);
    glUniform3f(p->U("uLightDir"), lightDir.x, lightDir.y, lightDir.z);
    glUniform3f(p->U("uLightColor"), light.color.x, light.color.y, light.color.z);
    glUniform3f(p->U("uAmbient"), light.ambient.x, light.ambient.y, light.ambient.z);
    glUniform3f(p->U("uCameraPos"), scene.eye.x, scene.eye.y, scene.eye.z);
    glUniform3f(p->U("uViewBack"), scene.viewBack.x, scene.viewBack.y, scene.viewBack.z);
    glUniform1f(p->U("uLocalViewer"), scene.orthographic ? 0.0f : 1.0f);
    glUniform1f(p->U("uShadowStrength"), light.shadowStrength);
    float texel = shadowSize > 0 ? 1.0f / static_cast<float>(shadowSize) : 0.0f;
    glUniform2f(p->U("uShadowTexel"), texel, texel);
    glUniform1i(p->U("uTex"), 0);
    glUniform1i(p->U("uShadow"), 1);
    glUniform3f(p->U("uHazeColor"), bg.r, bg.g, bg.b);
    glUniform2f(p->U("uHaze"), hazeStart, hazeScale);
    return p;
  };

  stats.faceLitTriangles = 0;
  if (!batched.empty()) {
    if (UpdateMeshBatch(batched)) {
      glBindVertexArray(meshBatch.vao);
      GLsizei first = 0;
      for (int r = 0; r < static_cast<int>(gl::BatchRange::Count); ++r) {
        const GLsizei count = meshBatch.ranges[r];
        const auto range = static_cast<gl::BatchRange>(r);
        const bool flat = range == gl::BatchRange::SolidFlat || range == gl::BatchRange::OpenFlat;
        const bool solid = range == gl::BatchRange::SolidFlat || range == gl::BatchRange::SolidSmooth;
        if (count > 0 && use(MeshProgram(false, shadows, true, flat))) {
          if (solid) {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
          }
          glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                         reinterpret_cast<void*>(static_cast<uintptr_t>(first) * sizeof(uint32_t)));
          if (solid) glDisable(GL_CULL_FACE);
          if (flat) stats.faceLitTriangles += count / 3;
        }
        first += count;
      }
    }
    stats.meshes += static_cast<int>(batched.size());
  }
  bool blending = false;
  for (auto at = items.begin() + static_cast<std::ptrdiff_t>(batched.size()); at != items.end(); ++at) {
    const DrawItem& it = *at;
    const MeshDraw& d = *it.draw;
    if (d.color.a < 1 && !blending) {
      // The sky fills what the opaque meshes left, before anything is seen through.
      DrawSky(scene, viewProj);
      current = nullptr;
    }
    gl::Program* p = use(MeshProgram(d.texture != nullptr, shadows));
    if (!p) break;
    if (d.color.a < 1 && !blending) {
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      blending = true;
    }
    float nm[9];
    NormalMatrix(d.model, nm);
    glUniformMatrix4fv(p->U("uModel"), 1, GL_FALSE, d.model.m);
    glUniformMatrix3fv(p->U("uNormalMat"), 1, GL_FALSE, nm);
    glUniform4f(p->U("uColor"), d.color.r, d.color.g, d.color.b, d.color.a);
    glUniform3f(p->U("uBoundsMin"), it.mesh->boundsMin.x, it.mesh->boundsMin.y, it.mesh->boundsMin.z);
    glUniform3f(p->U("uBoundsSize"), it.mesh->boundsSize.x, it.mesh->boundsSize.y, it.mesh->boundsSize.z);
    Vec3 boxScale{};
    if (d.box)
      for (int a = 0; a < 3; ++a) (&boxScale.x)[a] = Vec3{d.model.At(0, a), d.model.At(1, a), d.model.At(2, a)}.Length();
    glUniform3f(p->U("uBoxScale"), boxScale.x, boxScale.y, boxScale.z);
    // A mesh's picture may be seen at any distance: it always gets mipmaps.
    if (d.texture) {
      const gl::TextureEntry* t = TextureEntryFor(d.texture, 1e9f);
      glBindTexture(GL_TEXTURE_2D, t ? t->tex : whiteTexture);
      float u0 = t ? t->U(0) : 0, v0 = t ? t->V(0) : 0;
      glUniform4f(p->U("uTexInset"), t ? t->U(1) - u0 : 1, t ? t->V(1) - v0 : 1, u0, v0);
      glUniform2f(p->U("uTexEdge"), t ? 0.5f / static_cast<float>(t->width) : 0,
                  t ? 0.5f / static_cast<float>(t->height) : 0);
    }
    DrawMesh(*it.mesh);
    ++stats.meshes;
  }
  if (!blending) DrawSky(scene, viewProj);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
}

}  // namespace platform
