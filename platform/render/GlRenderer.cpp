/*
 * Settles once, in Create, what a frame may cost, and then takes each frame through a fixed run of
 * framebuffers. Render first fits the size and has EnsureTarget build the buffers for it; the 3D
 * pass goes where BindScene points, ResolveScene brings it into the frame, the UI is drawn over
 * that, and PresentStretched scales a reduced frame up to the window. The framebuffer names held
 * in Impl double as flags: zero means the buffer does not exist, and the binding code picks its
 * path by that. The GL calls act on the current context, so the same one has to be current from
 * Create to the destructor.
 */
#include "platform/render/GlRenderer.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/render/DrawList.h"
#include "platform/render/GlInternal.h"

namespace platform {

namespace {

// $POISE_MSAA as a sample count (0 and 1 both mean none), or `fallback`.
int SamplesFromEnvironment(int fallback) {
  const char* s = std::getenv("POISE_MSAA");
  if (!s || !*s) return fallback;
  char* end = nullptr;
  long v = std::strtol(s, &end, 10);
  // The whole string has to be a number: "4x" stops at the x and is refused, and a value too large
  // for a long comes back as LONG_MAX, well past 16.
  if (end && *end == '\0' && v >= 0 && v <= 16) return std::max(1, static_cast<int>(v));
  Log::Warningf("[GlRenderer] POISE_MSAA=\"{}\" is not a sample count from 1 to 16; using {}", s, fallback);
  return fallback;
}

const char* FilterName(ShadowFilter f) { return f == ShadowFilter::Soft ? "soft 3x3" : "single"; }

}  // namespace

GlRenderer::GlRenderer(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}
GlRenderer::~GlRenderer() = default;

// Looks for a known word anywhere in the name, whatever its case, because drivers add details
// around it: "llvmpipe (LLVM, 256 bits)" matches on its first word.
bool GlRenderer::IsSoftwareRenderer(std::string_view name) {
  std::string lower(name);
  // Through unsigned char first: std::tolower is undefined for the negative values a plain char
  // can hold.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* cpu : {"llvmpipe", "softpipe", "swiftshader", "swrast", "software"})
    if (lower.find(cpu) != std::string::npos) return true;
  return false;
}

std::unique_ptr<GlRenderer> GlRenderer::Create(const Options& options, std::string* error) {
  // epoxy gives the version as ten times the major number plus the minor, so 30 is 3.0. Desktop GL
  // is turned away whatever its version.
  if (epoxy_is_desktop_gl() || epoxy_gl_version() < 30) {
    if (error) *error = "an OpenGL ES 3.0 context is needed";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // Without a name the renderer does not count as a software one, so Auto ends up as Full.
  impl->rendererName = name ? name : "?";
  const bool lean = options.quality == RenderQuality::Lean ||
                    (options.quality == RenderQuality::Auto && IsSoftwareRenderer(impl->rendererName));
  impl->options = options;
  // The choices are written back over the options, so Quality() and the other getters report what
  // is in use and not Auto.
  impl->options.quality = lean ? RenderQuality::Lean : RenderQuality::Full;
  // A sample count given in the options wins over the environment, which wins over the quality:
  // with samples = 2 the variable is not even read, and with 0 and no variable Lean takes 1 and
  // Full takes 4.
  if (impl->options.samples <= 0) impl->options.samples = SamplesFromEnvironment(lean ? 1 : 4);
  // Only a negative size asks for the default; 0 has to pass through untouched, since it switches
  // shadows off.
  if (impl->options.shadowMapSize < 0) impl->options.shadowMapSize = lean ? 512 : 1024;
  if (impl->options.shadowFilter == ShadowFilter::Auto)
    impl->options.shadowFilter = lean ? ShadowFilter::Single : ShadowFilter::Soft;
  impl->localViewer = !lean;
  // A flat face's light is the same all over it only while its highlight is seen from afar.
  impl->faceLit = !impl->localViewer && options.faceLighting;
  // Goes by the renderer's name and not by the quality, so Full forced on a software renderer
  // still gets it. EnsureTarget also reads it, to give the filtered 3D pass a colour buffer apart
  // from the texture.
  impl->copyShadowMap = IsSoftwareRenderer(impl->rendererName);
  if (!impl->Init(error)) return nullptr;
  // The constructor is private, out of reach of std::make_unique, hence the plain new.
  return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(impl)));
}

bool GlRenderer::Impl::Init(std::string* error) {
  // Errors stay queued in GL until they are read. One left from before would make the check at the
  // end of Init fail a good start.
  while (glGetError() != GL_NO_ERROR) {
  }  // whatever the context's earlier users left is not ours to report
  std::string why;
  programCache.dir = options.programCache;
  // The 3D programs wait for the first frame with meshes (Ensure3dPrograms): a screen of
  // UI alone, as the lobby, never needs them.
  if (!gl::BuildProgram(ui, gl::kUiVertex, gl::kUiFragment, &why, {}, &programCache, "ui") ||
      !gl::BuildProgram(uiPlain, gl::kUiVertex, gl::kUiPlainFragment, &why, {}, &programCache, "ui-plain")) {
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

  GLint maxRenderbuffer = 0, maxViewport[2] = {0, 0};
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
  // The smallest of the three limits bounds both sides of a target: 16384 for renderbuffers with a
  // viewport of 32768 × 32768 gives 16384. FitTarget gets it with each frame.
  maxSide = std::max(1, std::min({static_cast<int>(maxRenderbuffer), static_cast<int>(maxViewport[0]),
                                  static_cast<int>(maxViewport[1])}));
  GLint maxSamples = 1;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // A request above the driver's limit is lowered, not refused: 16 asked where 4 is the most gives
  // 4. The edge filter is decided from this result, so it must come after.
  samples = std::clamp(options.samples, 1, std::max(1, static_cast<int>(maxSamples)));
  options.samples = samples;
  edgeFilter = samples == 1 && options.edgeFilter;
  glGenVertexArrays(1, &emptyVao);
  // One check stands for all the GL calls since the queue was emptied, as an error stays until it
  // is read.
  if (GLenum e = glGetError(); e != GL_NO_ERROR) {
    if (error) *error = fmt::format("GL error 0x{:x} while starting", e);
    return false;
  }
  return true;
}

// The depth program's id tells whether this has succeeded before. programsFailed is shared with
// MeshProgram and DrawSky: after a failure in one of them, none tries to build again, which keeps
// a broken shader from being compiled and logged every frame. Programs already built are still
// handed out.
bool GlRenderer::Impl::Ensure3dPrograms() {
  if (depth.id) return true;
  if (programsFailed) return false;
  std::string why;
  if (!gl::BuildProgram(depth, gl::kDepthVertex, gl::kDepthFragment, &why, {}, &programCache, "depth")) {
    programsFailed = true;
    Log::Errorf("[GlRenderer.DrawScene] meshes cannot be drawn: shader build failed: {}", why);
    return false;
  }
  return true;
}

// Builds each variant on first use and keeps it in the slot its four flags spell in binary:
// shadowed and batched alone give 2 + 4 = 6. The shadow filter and localViewer shape the shader
// too but need no bit, since Create fixes them for the renderer's life. The faceLit parameter
// hides the member of the same name; the caller's value counts here.
gl::Program* GlRenderer::Impl::MeshProgram(bool textured, bool shadowed, bool batched, bool faceLit) {
  gl::Program& p = meshPrograms[(textured ? 1 : 0) | (shadowed ? 2 : 0) | (batched ? 4 : 0) | (faceLit ? 8 : 0)];
  if (p.id) return &p;
  if (programsFailed) return nullptr;
  const bool soft = options.shadowFilter == ShadowFilter::Soft;
  std::string defines =
      fmt::format("#define TEXTURED {}\n#define SHADOWED {}\n#define SHADOW_SOFT {}\n#define LOCAL_VIEWER {}\n"
                  "#define BATCHED {}\n#define FACE_LIT {}\n",
                  textured ? 1 : 0, shadowed ? 1 : 0, soft ? 1 : 0, localViewer ? 1 : 0, batched ? 1 : 0,
                  faceLit ? 1 : 0) +
      gl::kMeshLight;
  // Follows the same four flags as the slot, so slot 6 is "mesh-plain-shadowed-batched". A new
  // flag needs a bit, a define and a part of this name together.
  std::string name = fmt::format("mesh-{}{}{}{}", textured ? "textured" : "plain", shadowed ? "-shadowed" : "",
                                 batched ? "-batched" : "", faceLit ? "-face-lit" : "");
  std::string why;
  if (!gl::BuildProgram(p, gl::kMeshVertex, gl::kMeshFragment, &why, defines, &programCache, name.c_str())) {
    programsFailed = true;
    Log::Errorf("[GlRenderer.DrawScene] meshes cannot be drawn: shader build failed: {}", why);
    return nullptr;
  }
  return &p;
}

// Also runs when Init gives up halfway. GL ignores the name 0 in its delete calls, so objects that
// were not made yet need no test.
GlRenderer::Impl::~Impl() {
  for (auto& [k, m] : meshes) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  DeleteMeshBatch();
  for (auto* map : {&textures, &borderedTextures})
    for (auto& [k, t] : *map) glDeleteTextures(1, &t.tex);
  for (auto& g : glyphPages) glDeleteTextures(1, &g.tex);
  glDeleteTextures(1, &whiteTexture);
  glDeleteVertexArrays(1, &uiVao);
  glDeleteVertexArrays(1, &emptyVao);
  glDeleteBuffers(1, &uiVbo);
  glDeleteBuffers(1, &uiIbo);
  DeleteTargets();
  DeleteShadowMap();
  for (gl::Program* p : {&depth, &ui, &uiPlain, &sky, &edge})
    if (p->id) glDeleteProgram(p->id);
  for (gl::Program& p : meshPrograms)
    if (p.id) glDeleteProgram(p.id);
}

void GlRenderer::Impl::DeleteTargets() {
  glDeleteFramebuffers(1, &msFbo);
  glDeleteRenderbuffers(1, &msColor);
  glDeleteRenderbuffers(1, &msDepth);
  glDeleteFramebuffers(1, &frameFbo);
  glDeleteRenderbuffers(1, &frameColor);
  glDeleteRenderbuffers(1, &frameDepth);
  glDeleteFramebuffers(1, &sceneFbo);
  glDeleteTextures(1, &sceneColor);
  glDeleteRenderbuffers(1, &sceneDepth);
  glDeleteFramebuffers(1, &sceneDrawFbo);
  glDeleteRenderbuffers(1, &sceneDrawColor);
  // Zeroed because EnsureTarget, BindScene and DrawEdgeFilter take a non-zero name for a live
  // buffer, and because GL may hand a deleted name out again, when a second delete would hit
  // another object.
  msFbo = msColor = msDepth = frameFbo = frameColor = frameDepth = 0;
  sceneFbo = sceneColor = sceneDepth = sceneDrawFbo = sceneDrawColor = 0;
}

namespace {
GLuint Renderbuffer(int samples, GLenum format, int w, int h) {
  GLuint rb = 0;
  glGenRenderbuffers(1, &rb);
  glBindRenderbuffer(GL_RENDERBUFFER, rb);
  // The multisample call may give more samples than asked, so a single-sample buffer goes through
  // the plain one. The buffer stays bound on return and belongs to the caller.
  if (samples > 1) glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, w, h);
  else glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
  return rb;
}
}  // namespace

// Keeps the buffers while size, stretching and kind stay the same, else rebuilds them all. An
// unstretched window with one sample and no filter needs none, as it is drawn into directly. Any
// other case gets the frame's own buffer (offscreen or stretched), a multisampled one, or the
// filter's texture, as its settings ask.
bool GlRenderer::Impl::EnsureTarget(int w, int h, bool stretched) {
  // A window frame drawn smaller than the window needs a frame of its own to stretch.
  const bool window = options.target == Target::Window && !stretched;
  const bool ready = (window ? (samples == 1 || msFbo) : frameFbo != 0) && (!edgeFilter || sceneFbo);
  if (w == width && h == height && stretched == scaled && ready) return true;
  DeleteTargets();
  width = w;
  height = h;
  scaled = stretched;
  // The new storage holds nothing drawn yet, so ReadPixels must return null until a frame has been
  // completed.
  haveFrame = false;
  bool ok = true;
  if (!window) {
    frameColor = Renderbuffer(1, GL_RGBA8, w, h);
    // The frame carries depth only when meshes are drawn straight into it; otherwise the
    // multisampled or filtered buffer has its own. With the filter on, a frame without meshes
    // still goes directly here, and GL passes every depth test where there is no depth buffer.
    if (samples == 1 && !edgeFilter) frameDepth = Renderbuffer(1, GL_DEPTH_COMPONENT24, w, h);
    glGenFramebuffers(1, &frameFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, frameColor);
    if (frameDepth) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, frameDepth);
    ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  if (samples > 1) {
    msColor = Renderbuffer(samples, GL_RGBA8, w, h);
    msDepth = Renderbuffer(samples, GL_DEPTH_COMPONENT24, w, h);
    glGenFramebuffers(1, &msFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth);
    ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  if (edgeFilter) {
    glGenTextures(1, &sceneColor);
    glBindTexture(GL_TEXTURE_2D, sceneColor);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, w, h);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    sceneDepth = Renderbuffer(1, GL_DEPTH_COMPONENT24, w, h);
    glGenFramebuffers(1, &sceneFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor, 0);
    // The one depth buffer goes with whichever framebuffer the meshes are drawn into: this one, or
    // sceneDrawFbo below, whose colour DrawEdgeFilter then copies into the texture.
    if (!copyShadowMap) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
    ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (copyShadowMap) {
      sceneDrawColor = Renderbuffer(1, GL_RGBA8, w, h);
      glGenFramebuffers(1, &sceneDrawFbo);
      glBindFramebuffer(GL_FRAMEBUFFER, sceneDrawFbo);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneDrawColor);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
      ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
  }
  // Dropping everything leaves the names at zero, so the next call with the same size finds
  // nothing ready and tries again.
  if (!ok) DeleteTargets();
  return ok;
}

// The same test as in EnsureTarget: 0, the window itself, is right only when the frame is not
// stretched. It relies on scaled, so EnsureTarget has to run first.
GLuint GlRenderer::Impl::FrameBuffer() const {
  return options.target == Target::Window && !scaled ? 0 : frameFbo;
}

// Runs after the UI, which is therefore enlarged with the scene. An offscreen frame is left at its
// reduced size, and ReadPixels returns it so.
void GlRenderer::Impl::PresentStretched() {
  if (!scaled || options.target != Target::Window) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, frameFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, width, height, 0, 0, outWidth, outHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// The two special cases cannot meet: filtering needs edgeFilter, which Init sets only for one
// sample.
void GlRenderer::Impl::BindScene(int w, int h) {
  glBindFramebuffer(GL_FRAMEBUFFER,
                    samples > 1 ? msFbo : filtering ? (sceneDrawFbo ? sceneDrawFbo : sceneFbo) : FrameBuffer());
  glViewport(0, 0, w, h);
}

void GlRenderer::Impl::ResolveScene(const SceneDrawList& scene) {
  if (filtering) {
    if (DrawEdgeFilter()) return;
    // Without its program the frame shows at least the background, not what was there.
    const Color bg = scene.background;
    BindFrame(width, height);
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    return;
  }
  // With one sample and no filter the pass was drawn into the frame already.
  if (samples <= 1) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, FrameBuffer());
  // GL ES resolves samples only between equal rectangles, so any scaling has to wait for
  // PresentStretched.
  glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void GlRenderer::Impl::BindFrame(int w, int h) {
  glBindFramebuffer(GL_FRAMEBUFFER, FrameBuffer());
  glViewport(0, 0, w, h);
}

void GlRenderer::Render(const SceneDrawList& scene, const UiDrawList& ui, int w, int h) {
  Impl& s = *_impl;
  // A minimised window may report 0, and GL refuses buffers without a size only later, as
  // incomplete.
  w = std::max(w, 1);
  h = std::max(h, 1);
  ++s.frame;
  ++_stats.frames;
  // The UI is laid out for the whole frame (w × h) and drawn into the target's viewport,
  // which scales it with the scene.
  const TargetSize t = FitTarget(w, h, s.maxSide, s.options.pixelBudget);
  s.outWidth = w;
  s.outHeight = h;
  if (!s.EnsureTarget(t.width, t.height, t.width != w || t.height != h)) return;
  // Only meshes have outlines to smooth: a sky alone or a clear colour goes straight in.
  s.filtering = s.edgeFilter && scene.hasCamera && !scene.meshes.empty();
  s.BindScene(t.width, t.height);
  s.DrawScene(scene, t.width, t.height, _stats);
  s.ResolveScene(scene);
  // ResolveScene can leave the read and draw bindings on different framebuffers; the UI needs the
  // frame bound again, with its viewport.
  s.BindFrame(t.width, t.height);
  s.DrawUi(ui, w, h, _stats);
  s.PresentStretched();
  s.haveFrame = true;
  if (s.frame % 120 == 0) s.Sweep();
}

void GlRenderer::ClearOnly(int w, int h, Color c) {
  Impl& s = *_impl;
  w = std::max(w, 1);
  h = std::max(h, 1);
  const TargetSize t = FitTarget(w, h, s.maxSide, s.options.pixelBudget);
  s.outWidth = w;
  s.outHeight = h;
  if (!s.EnsureTarget(t.width, t.height, t.width != w || t.height != h)) return;
  s.filtering = false;
  s.BindScene(t.width, t.height);
  // glClear obeys the depth mask: left off by earlier drawing, it would keep the old depth.
  glDepthMask(GL_TRUE);
  glClearColor(c.r, c.g, c.b, c.a);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The empty scene is not looked at, since ResolveScene reads it only while filtering.
  s.ResolveScene({});
  s.PresentStretched();
  s.haveFrame = true;
  glFinish();
}

void GlRenderer::Finish() { glFinish(); }

RenderQuality GlRenderer::Quality() const { return _impl->options.quality; }
int GlRenderer::Samples() const { return _impl->samples; }
bool GlRenderer::EdgeFilter() const { return _impl->edgeFilter; }
int GlRenderer::ProgramsFromCache() const { return _impl->programCache.loaded; }
// At least 1 × 1, also before the first frame.
TargetSize GlRenderer::DrawnSize() const { return {std::max(_impl->width, 1), std::max(_impl->height, 1)}; }
int GlRenderer::ShadowMapSize() const { return _impl->options.shadowMapSize; }
ShadowFilter GlRenderer::Shadows() const { return _impl->options.shadowFilter; }

// Reads for example "llvmpipe: 1 sample in the 3D pass and an edge filter, 512x512 shadow map,
// single lookup".
std::string GlRenderer::Description() const {
  const Impl& s = *_impl;
  std::string shadows = s.options.shadowMapSize > 0
                            ? fmt::format("{0}x{0} shadow map, {1} lookup", s.options.shadowMapSize,
                                          FilterName(s.options.shadowFilter))
                            : "no shadows";
  return fmt::format("{}: {} sample{} in the 3D pass{}, {}", s.rendererName, s.samples, s.samples == 1 ? "" : "s",
                     s.edgeFilter ? " and an edge filter" : "", shadows);
}

std::shared_ptr<Picture> GlRenderer::ReadPixels() {
  Impl& s = *_impl;
  if (!s.haveFrame || s.width <= 0 || s.height <= 0) return nullptr;
  // A window holds the whole frame, stretched or not; offscreen, the frame is what was drawn.
  const bool window = s.options.target == Target::Window;
  const int w = window ? s.outWidth : s.width, h = window ? s.outHeight : s.height;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, window ? 0 : s.FrameBuffer());
  // Applies to the window's framebuffer only, as GL_BACK is not valid for one of our own. The back
  // buffer's content is undefined after a swap, so a window has to be read before it.
  if (window) glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Widened before multiplying: 30000 × 30000 × 4 is 3.6 billion, more than an int holds.
  std::vector<uint8_t> bottomUp(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL reads from the bottom row up; pictures keep rows from the top.
  std::vector<uint8_t> rows(bottomUp.size());
  const size_t stride = static_cast<size_t>(w) * 4;
  // With three rows, row 0 is copied from row 2, row 1 from itself and row 2 from row 0.
  for (int y = 0; y < h; ++y)
    std::memcpy(&rows[static_cast<size_t>(y) * stride], &bottomUp[static_cast<size_t>(h - 1 - y) * stride], stride);
  return std::make_shared<Picture>(w, h, std::move(rows), "frame");
}

}  // namespace platform
