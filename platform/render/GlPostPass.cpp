// What the renderer draws over the whole view with one triangle: the sky behind the 3D
// pass, and the edge filter that carries a one-sample 3D pass into the frame.
#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/render/GlInternal.h"

namespace platform {

void GlRenderer::Impl::DrawSky(const SceneDrawList& scene, const Mat4& viewProj) {
  if (scene.sky.a <= 0) return;
  if (!sky.id) {
    if (programsFailed) return;
    std::string why;
    if (!gl::BuildProgram(sky, gl::kSkyVertex, gl::kSkyFragment, &why, {}, &programCache, "sky")) {
      programsFailed = true;
      Log::Errorf("[GlRenderer.DrawScene] the sky cannot be drawn: shader build failed: {}", why);
      return;
    }
  }
  const Mat4 inverse = viewProj.Inverse();
  const Color& b = scene.background;
  const Color& top = scene.sky;
  glUseProgram(sky.id);
  glUniformMatrix4fv(sky.U("uInverseViewProj"), 1, GL_FALSE, inverse.m);
  glUniform3f(sky.U("uHorizon"), b.r, b.g, b.b);
  glUniform3f(sky.U("uOverhead"), top.r, top.g, top.b);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
}

bool GlRenderer::Impl::DrawEdgeFilter() {
  if (!edge.id) {
    static bool said = false;
    std::string why;
    if (!gl::BuildProgram(edge, gl::kEdgeVertex, gl::kEdgeFragment, &why, {}, &programCache, "edge-filter")) {
      if (!said) Log::Errorf("[GlRenderer.Render] the edge filter cannot be drawn: shader build failed: {}", why);
      said = true;
      return false;
    }
  }
  if (sceneDrawFbo) {
    // Same format and size: a plain copy into the texture, which is never drawn into.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneDrawFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, sceneFbo);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  BindFrame(width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glUseProgram(edge.id);
  glUniform1i(edge.U("uScene"), 0);
  glUniform2i(edge.U("uLast"), width - 1, height - 1);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, sceneColor);
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindVertexArray(0);
  return true;
}

}  // namespace platform
