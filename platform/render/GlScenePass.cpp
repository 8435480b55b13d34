// The 3D pass: the shadow map from the directional light, then lit meshes, opaque ones
// first and see-through ones after them from far to near.
#include <algorithm>
#include <cmath>

#include "platform/camera/Camera.h"
#include "platform/render/GlInternal.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"

namespace platform {

namespace {

struct DrawItem {
  gl::MeshEntry* mesh;
  Mat4 model;
  Color color;
  std::shared_ptr<const Picture> texture;
  bool castsShadow;
  float viewDepth;
};

struct LightSetup {
  Quat rotation = DirectionalLight::DefaultRotation();
  Vec3 color{1.0f, 0.97f, 0.92f};
  Vec3 ambient{0.36f, 0.38f, 0.44f};
  bool shadows = true;
  float shadowStrength = 0.65f;
};

LightSetup LightOf(Scene& scene) {
  LightSetup s;
  for (DirectionalLight* l : scene.FindComponents<DirectionalLight>()) {
    if (!l->Enabled()) continue;
    s.rotation = l->Node().Rotation();
    float k = std::max(l->Intensity, 0.0f);
    s.color = {l->LightColor.r * k, l->LightColor.g * k, l->LightColor.b * k};
    s.ambient = {l->Ambient.r, l->Ambient.g, l->Ambient.b};
    s.shadows = l->Shadows;
    s.shadowStrength = std::clamp(l->ShadowStrength, 0.0f, 1.0f);
    break;
  }
  return s;
}

// Upper 3×3 of the inverse transpose, column-major, for normals under non-uniform scale.
void NormalMatrix(const Mat4& model, float out[9]) {
  Mat4 inv = model.Inverse();
  for (int col = 0; col < 3; ++col)
    for (int row = 0; row < 3; ++row) out[col * 3 + row] = inv.At(col, row);
}

void WorldBounds(const DrawItem& it, Vec3& mn, Vec3& mx) {
  Vec3 b0 = it.mesh->boundsMin, b1 = it.mesh->boundsMin + it.mesh->boundsSize;
  for (int i = 0; i < 8; ++i) {
    Vec3 c{(i & 1) ? b1.x : b0.x, (i & 2) ? b1.y : b0.y, (i & 4) ? b1.z : b0.z};
    Vec3 w = it.model.TransformPoint(c);
    mn = {std::min(mn.x, w.x), std::min(mn.y, w.y), std::min(mn.z, w.z)};
    mx = {std::max(mx.x, w.x), std::max(mx.y, w.y), std::max(mx.z, w.z)};
  }
}

void DrawMesh(const gl::MeshEntry& m) {
  glBindVertexArray(m.vao);
  glDrawElements(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr);
}

}  // namespace

bool GlRenderer::Impl::EnsureShadowMap(int size) {
  if (shadowFbo && shadowSize == size) return true;
  glDeleteFramebuffers(1, &shadowFbo);
  glDeleteTextures(1, &shadowTex);
  shadowSize = size;
  glGenTextures(1, &shadowTex);
  glBindTexture(GL_TEXTURE_2D, shadowTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (!ok) {
    glDeleteFramebuffers(1, &shadowFbo);
    glDeleteTextures(1, &shadowTex);
    shadowFbo = shadowTex = 0;
  }
  return ok;
}

void GlRenderer::Impl::DrawScene(Scene& scene, int w, int h, RenderStats& stats) {
  stats.meshes = stats.shadowCasters = 0;
  Camera* cam = Camera::MainOf(scene);
  Color bg = cam ? cam->BackgroundColor : Color{0.08f, 0.08f, 0.10f, 1};
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(bg.r, bg.g, bg.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!cam) return;

  Mat4 view = cam->ViewMatrix();
  Mat4 viewProj = cam->ProjectionMatrix(static_cast<float>(w) / static_cast<float>(h)) * view;
  std::vector<DrawItem> items;
  for (MeshRenderer* r : scene.FindComponents<MeshRenderer>()) {
    if (!r->Enabled()) continue;
    gl::MeshEntry* e = MeshFor(r->SharedMesh());
    if (!e) continue;
    const SceneNode& n = r->Node();
    DrawItem it{e, Mat4::TRS(n.Position(), n.Rotation(), n.LossyScale()), r->Tint, r->Texture, r->CastShadows, 0};
    it.viewDepth = view.TransformPoint(n.Position()).z;
    if (it.color.a <= 0) continue;
    items.push_back(std::move(it));
  }
  if (items.empty()) return;

  LightSetup light = LightOf(scene);
  Vec3 lightDir = (light.rotation * Vec3::Forward()).Normalized();
  Mat4 lightViewProj;
  bool shadows = false;
  int casters = 0;
  for (const DrawItem& it : items) casters += it.castsShadow ? 1 : 0;
  if (light.shadows && options.shadowMapSize > 0 && casters > 0 && EnsureShadowMap(options.shadowMapSize)) {
    Vec3 mn{1e30f, 1e30f, 1e30f}, mx{-1e30f, -1e30f, -1e30f};
    for (const DrawItem& it : items) WorldBounds(it, mn, mx);
    Vec3 center = (mn + mx) * 0.5f;
    float radius = std::max((mx - mn).Length() * 0.5f, 0.01f);
    if (std::isfinite(radius) && radius < 1e5f) {
      lightViewProj = Mat4::Orthographic(-radius, radius, -radius, radius, -radius, radius) *
                      Mat4::View(center, light.rotation);
      glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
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
        if (!it.castsShadow) continue;
        Mat4 mvp = lightViewProj * it.model;
        glUniformMatrix4fv(depth.U("uMvp"), 1, GL_FALSE, mvp.m);
        DrawMesh(*it.mesh);
        ++stats.shadowCasters;
      }
      glDisable(GL_POLYGON_OFFSET_FILL);
      shadows = true;
      BindTarget(w, h);
    }
  }

  // See-through meshes after the opaque ones, far to near.
  std::stable_partition(items.begin(), items.end(), [](const DrawItem& a) { return a.color.a >= 1; });
  auto firstClear = std::find_if(items.begin(), items.end(), [](const DrawItem& a) { return a.color.a < 1; });
  std::sort(firstClear, items.end(), [](const DrawItem& a, const DrawItem& b) { return a.viewDepth > b.viewDepth; });

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_CULL_FACE);
  glUseProgram(mesh.id);
  glUniformMatrix4fv(mesh.U("uViewProj"), 1, GL_FALSE, viewProj.m);
  glUniformMatrix4fv(mesh.U("uLightViewProj"), 1, GL_FALSE, lightViewProj.m);
  glUniform3f(mesh.U("uLightDir"), lightDir.x, lightDir.y, lightDir.z);
  glUniform3f(mesh.U("uLightColor"), light.color.x, light.color.y, light.color.z);
  glUniform3f(mesh.U("uAmbient"), light.ambient.x, light.ambient.y, light.ambient.z);
  Vec3 eye = cam->Node().Position();
  glUniform3f(mesh.U("uCameraPos"), eye.x, eye.y, eye.z);
  glUniform1f(mesh.U("uUseShadow"), shadows ? 1.0f : 0.0f);
  glUniform1f(mesh.U("uShadowStrength"), light.shadowStrength);
  float texel = shadowSize > 0 ? 1.0f / static_cast<float>(shadowSize) : 0.0f;
  glUniform2f(mesh.U("uShadowTexel"), texel, texel);
  glUniform1i(mesh.U("uTex"), 0);
  glUniform1i(mesh.U("uShadow"), 1);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadows ? shadowTex : 0);
  glActiveTexture(GL_TEXTURE0);

  bool blending = false;
  for (const DrawItem& it : items) {
    if (it.color.a < 1 && !blending) {
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      blending = true;
    }
    float nm[9];
    NormalMatrix(it.model, nm);
    glUniformMatrix4fv(mesh.U("uModel"), 1, GL_FALSE, it.model.m);
    glUniformMatrix3fv(mesh.U("uNormalMat"), 1, GL_FALSE, nm);
    glUniform4f(mesh.U("uColor"), it.color.r, it.color.g, it.color.b, it.color.a);
    glUniform3f(mesh.U("uBoundsMin"), it.mesh->boundsMin.x, it.mesh->boundsMin.y, it.mesh->boundsMin.z);
    glUniform3f(mesh.U("uBoundsSize"), it.mesh->boundsSize.x, it.mesh->boundsSize.y, it.mesh->boundsSize.z);
    glUniform1f(mesh.U("uUseTex"), it.texture ? 1.0f : 0.0f);
    glBindTexture(GL_TEXTURE_2D, TextureFor(it.texture));
    DrawMesh(*it.mesh);
    ++stats.meshes;
  }
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
}

}  // namespace platform
