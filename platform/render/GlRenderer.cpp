#include "platform/render/GlRenderer.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "platform/render/DrawList.h"
#include "platform/render/GlInternal.h"
#include "platform/scene/Scene.h"

namespace platform {

GlRenderer::GlRenderer(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}
GlRenderer::~GlRenderer() = default;

std::unique_ptr<GlRenderer> GlRenderer::Create(const Options& options, std::string* error) {
  if (epoxy_is_desktop_gl() || epoxy_gl_version() < 30) {
    if (error) *error = "an OpenGL ES 3.0 context is needed";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->options = options;
  if (!impl->Init(error)) return nullptr;
  return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(impl)));
}

bool GlRenderer::Impl::Init(std::string* error) {
  std::string why;
  if (!gl::BuildProgram(mesh, gl::kMeshVertex, gl::kMeshFragment, &why) ||
      !gl::BuildProgram(depth, gl::kDepthVertex, gl::kDepthFragment, &why) ||
      !gl::BuildProgram(ui, gl::kUiVertex, gl::kUiFragment, &why)) {
    if (error) *error = "shader build failed: " + why;
    return false;
  }
  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &whiteTexture);
  glBindTexture(GL_TEXTURE_2D, whiteTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  glGenVertexArrays(1, &uiVao);
  glGenBuffers(1, &uiVbo);
  glGenBuffers(1, &uiIbo);

  GLint maxSamples = 1;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  samples = std::clamp(options.samples, 1, std::max(1, static_cast<int>(maxSamples)));
  if (GLenum e = glGetError(); e != GL_NO_ERROR) {
    if (error) *error = fmt::format("GL error 0x{:x} while starting", e);
    return false;
  }
  return true;
}

GlRenderer::Impl::~Impl() {
  for (auto& [k, m] : meshes) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  for (auto& [k, t] : textures) glDeleteTextures(1, &t.tex);
  for (auto& g : glyphPages) glDeleteTextures(1, &g.tex);
  glDeleteTextures(1, &whiteTexture);
  glDeleteVertexArrays(1, &uiVao);
  glDeleteBuffers(1, &uiVbo);
  glDeleteBuffers(1, &uiIbo);
  glDeleteFramebuffers(1, &msFbo);
  glDeleteRenderbuffers(1, &msColor);
  glDeleteRenderbuffers(1, &msDepth);
  glDeleteFramebuffers(1, &resolveFbo);
  glDeleteRenderbuffers(1, &resolveColor);
  glDeleteFramebuffers(1, &shadowFbo);
  glDeleteTextures(1, &shadowTex);
  for (gl::Program* p : {&mesh, &depth, &ui})
    if (p->id) glDeleteProgram(p->id);
}

bool GlRenderer::Impl::EnsureTarget(int w, int h) {
  if (options.target == Target::Window) return true;
  if (w == width && h == height && resolveFbo) return true;
  glDeleteFramebuffers(1, &msFbo);
  glDeleteRenderbuffers(1, &msColor);
  glDeleteRenderbuffers(1, &msDepth);
  glDeleteFramebuffers(1, &resolveFbo);
  glDeleteRenderbuffers(1, &resolveColor);
  msFbo = msColor = msDepth = resolveFbo = resolveColor = 0;
  width = w;
  height = h;
  haveFrame = false;

  glGenRenderbuffers(1, &resolveColor);
  glBindRenderbuffer(GL_RENDERBUFFER, resolveColor);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glGenFramebuffers(1, &resolveFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor);

  glGenRenderbuffers(1, &msColor);
  glBindRenderbuffer(GL_RENDERBUFFER, msColor);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples > 1 ? samples : 0, GL_RGBA8, w, h);
  glGenRenderbuffers(1, &msDepth);
  glBindRenderbuffer(GL_RENDERBUFFER, msDepth);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples > 1 ? samples : 0, GL_DEPTH_COMPONENT24, w, h);
  glGenFramebuffers(1, &msFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth);
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void GlRenderer::Impl::BindTarget(int w, int h) {
  glBindFramebuffer(GL_FRAMEBUFFER, options.target == Target::Window ? 0 : msFbo);
  glViewport(0, 0, w, h);
}

void GlRenderer::Impl::ResolveTarget() {
  if (options.target == Target::Window) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
  glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
}

void GlRenderer::Render(Scene& scene, const UiDrawList& ui, int w, int h) {
  Impl& s = *_impl;
  w = std::max(w, 1);
  h = std::max(h, 1);
  ++s.frame;
  ++_stats.frames;
  if (!s.EnsureTarget(w, h)) return;
  s.BindTarget(w, h);
  s.DrawScene(scene, w, h, _stats);
  s.BindTarget(w, h);
  s.DrawUi(ui, w, h, _stats);
  s.ResolveTarget();
  s.haveFrame = true;
  s.width = w;
  s.height = h;
  if (s.frame % 120 == 0) s.Sweep();
}

void GlRenderer::ClearOnly(int w, int h, Color c) {
  Impl& s = *_impl;
  w = std::max(w, 1);
  h = std::max(h, 1);
  if (!s.EnsureTarget(w, h)) return;
  s.BindTarget(w, h);
  glDepthMask(GL_TRUE);
  glClearColor(c.r, c.g, c.b, c.a);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  s.ResolveTarget();
  s.haveFrame = true;
  s.width = w;
  s.height = h;
  glFinish();
}

void GlRenderer::Finish() { glFinish(); }

std::shared_ptr<Picture> GlRenderer::ReadPixels() {
  Impl& s = *_impl;
  if (!s.haveFrame || s.width <= 0 || s.height <= 0) return nullptr;
  const int w = s.width, h = s.height;
  if (s.options.target == Target::Window) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
  } else {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.resolveFbo);
  }
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<uint8_t> bottomUp(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL reads from the bottom row up; pictures keep rows from the top.
  std::vector<uint8_t> rows(bottomUp.size());
  const size_t stride = static_cast<size_t>(w) * 4;
  for (int y = 0; y < h; ++y)
    std::memcpy(&rows[static_cast<size_t>(y) * stride], &bottomUp[static_cast<size_t>(h - 1 - y) * stride], stride);
  return std::make_shared<Picture>(w, h, std::move(rows), "frame");
}

}  // namespace platform
