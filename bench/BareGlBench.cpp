// The render benchmark's frame drawn by a bare OpenGL ES 3 program that calls no engine
// code: its own EGL context, buffers, shaders and matrices. It is the floor the engine's
// frame is held to, as bare Bullet is for physics:
//   BM_RenderBare        the frame of BM_RenderFrame: into a 720×1280 one-sample colour and
//                        depth target, a sky behind, the same 1728 triangles (16 boxes of 12
//                        and a ground of 12 lit flat, 4 spheres of 384) in one buffer and two
//                        draws, lit at the vertices, no shadows; then 50 plain quads and 190
//                        glyph quads from a 512² alpha page in two blended draws, their
//                        vertices sent each frame; the 3D pass drawn into a texture and
//                        carried into the target by the engine's one-sample edge filter
//                        (the same shader) before the UI; waited for;
//   BM_RenderMovingBare  the frame of BM_RenderMovingFrame: one box moves, so the vertices of
//                        the meshes are sent again and a 512² shadow map is drawn first and
//                        looked up.
// Goals: BM_RenderFrame <= 1.25 × BM_RenderBare, BM_RenderMovingFrame <= 1.25 ×
// BM_RenderMovingBare. Both count allocations as the render benchmarks do (the C allocator
// included), so the GL driver's own per-frame allocations show here as the floor.
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include "bench/AllocCounter.h"

namespace {

constexpr int kW = 720, kH = 1280, kShadow = 512;
constexpr float kPi = 3.14159265f;

// --- A little matrix arithmetic, column-major, left-handed (z into the screen) --------
struct M4 {
  // Row r of column c is m[c * 4 + r], so a translation sits in m[12] to m[14] and the array goes
  // to glUniformMatrix4fv untransposed. A plain M4 is all zeros, which Perspective relies on for
  // its m[15].
  std::array<float, 16> m{};
  static M4 Id() {
    M4 r;
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
    return r;
  }
  // The right-hand matrix acts first: Translate(...) * Scale(...) scales a point and then moves
  // it.
  M4 operator*(const M4& b) const {
    M4 r;
    for (int c = 0; c < 4; ++c)
      for (int row = 0; row < 4; ++row) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * b.m[c * 4 + k];
        r.m[c * 4 + row] = s;
      }
    return r;
  }
  // Takes w as 1 and does not divide by the resulting w, so it suits affine matrices but not what
  // Perspective returns.
  std::array<float, 3> Point(float x, float y, float z) const {
    return {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
            m[2] * x + m[6] * y + m[10] * z + m[14]};
  }
  // Leaves the translation out. Scale still changes the length, so AddBox and AddSphere normalise
  // the result. As no inverse transpose is taken, normals stay right only under uniform scale or,
  // like the stretched ground's, along the scaled axes.
  std::array<float, 3> Dir(float x, float y, float z) const {
    return {m[0] * x + m[4] * y + m[8] * z, m[1] * x + m[5] * y + m[9] * z, m[2] * x + m[6] * y + m[10] * z};
  }
};
M4 Translate(float x, float y, float z) {
  M4 r = M4::Id();
  r.m[12] = x, r.m[13] = y, r.m[14] = z;
  return r;
}
M4 Scale(float x, float y, float z) {
  M4 r = M4::Id();
  r.m[0] = x, r.m[5] = y, r.m[10] = z;
  return r;
}
// A positive angle tips the forward axis down: (0, 0, 1) becomes (0, -sin, cos), about (0, -0.26,
// 0.97) for 15°.
M4 RotX(float deg) {
  const float c = std::cos(deg * kPi / 180), s = std::sin(deg * kPi / 180);
  M4 r = M4::Id();
  r.m[5] = c, r.m[6] = s, r.m[9] = -s, r.m[10] = c;
  return r;
}
// A positive angle swings the forward axis towards +x: 90° takes (0, 0, 1) to (1, 0, 0).
M4 RotY(float deg) {
  const float c = std::cos(deg * kPi / 180), s = std::sin(deg * kPi / 180);
  M4 r = M4::Id();
  r.m[0] = c, r.m[2] = -s, r.m[8] = s, r.m[10] = c;
  return r;
}
// Turned as Y after X (Z is 0 everywhere here).
M4 Euler(float x, float y) { return RotY(y) * RotX(x); }
// fovDeg is the full vertical angle, halved by the 360: 60° gives t = 1 / tan 30°, about 1.73.
// m[11] = 1 puts the view-space z into w, so points ahead have a positive w; after the divide, z =
// n lands on -1 and z = f on 1.
M4 Perspective(float fovDeg, float aspect, float n, float f) {
  const float t = 1 / std::tan(fovDeg * kPi / 360);
  M4 r;
  r.m[0] = t / aspect, r.m[5] = t, r.m[10] = (f + n) / (f - n), r.m[11] = 1, r.m[14] = -2 * f * n / (f - n);
  return r;
}
// A box 2 * half wide and high, with n mapped to -1 and f to 1. n may be negative, which starts
// the box behind the origin.
M4 Ortho(float half, float n, float f) {
  M4 r = M4::Id();
  r.m[0] = r.m[5] = 1 / half, r.m[10] = 2 / (f - n), r.m[14] = -(f + n) / (f - n);
  return r;
}
// The inverse of a rotation and translation.
M4 RigidInverse(const M4& a) {
  // A rotation's inverse is its transpose, so swapping rows and columns is enough. With scale in
  // the matrix the result would be wrong.
  M4 r = M4::Id();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[j * 4 + i] = a.m[i * 4 + j];
  // Reads the transposed part filled just above, so it has to come second. The inverse of
  // Translate(0, 4, -12) moves by (0, -4, 12).
  for (int i = 0; i < 3; ++i) r.m[12 + i] = -(r.m[i] * a.m[12] + r.m[4 + i] * a.m[13] + r.m[8 + i] * a.m[14]);
  return r;
}

// --- The scene: the render benchmark's, in world space -------------------------------
struct Vertex {
  // Ten floats with no gaps. The attribute offsets in Setup, 3 and 6 floats, follow this order of
  // position, normal and colour.
  float p[3], n[3], c[4];
};
// Both index lists point into the one vertex array, so boxes and spheres can share a buffer and
// still be drawn apart.
struct Geometry {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> flat, smooth;  // triangles lit flat (boxes) and curved (spheres)
};
// Sends a unit cube centred on the origin through the model matrix. Corners are not shared between
// faces because their normals differ, so a box adds 24 vertices and 36 indices; kFirstBoxVertex
// and kBoxVertices depend on that 24.
void AddBox(Geometry& g, const M4& model, const float color[4]) {
  static const float faces[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const auto& f : faces) {
    // Two axes across the face.
    float u[3] = {f[1] != 0 || f[2] != 0 ? 1.0f : 0.0f, f[0] != 0 ? 1.0f : 0.0f, 0};
    // The face normal crossed with u, which gives the same turning sense on all six faces. For (0,
    // 0, 1), u is (1, 0, 0) and v comes out as (0, 1, 0).
    float v[3] = {f[1] * u[2] - f[2] * u[1], f[2] * u[0] - f[0] * u[2], f[0] * u[1] - f[1] * u[0]};
    const auto base = static_cast<uint32_t>(g.vertices.size());
    const auto n = model.Dir(f[0], f[1], f[2]);
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int k = 0; k < 4; ++k) {
      // k walks round the face: (-,-), (+,-), (+,+), (-,+). The triangles 0-1-2 and 0-2-3 below
      // then share one diagonal and turn the same way.
      const float su = (k == 1 || k == 2) ? 0.5f : -0.5f, sv = k >= 2 ? 0.5f : -0.5f;
      const auto p = model.Point(f[0] * 0.5f + u[0] * su + v[0] * sv, f[1] * 0.5f + u[1] * su + v[1] * sv,
                                 f[2] * 0.5f + u[2] * su + v[2] * sv);
      g.vertices.push_back({{p[0], p[1], p[2]}, {n[0] / len, n[1] / len, n[2] / len}, {color[0], color[1], color[2], color[3]}});
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) g.flat.push_back(base + i);
  }
}
// A sphere of radius 0.5 before the model matrix, in 13 rows of 17 vertices. The last column
// repeats the first and each pole is a whole row, so the indices never need to wrap. The 12 × 16
// cells give 384 triangles, counting those that collapse at the poles.
void AddSphere(Geometry& g, const M4& model, const float color[4]) {
  const int segments = 16, rings = 12;
  const auto base = static_cast<uint32_t>(g.vertices.size());
  for (int r = 0; r <= rings; ++r)
    for (int s = 0; s <= segments; ++s) {
      const float phi = kPi * static_cast<float>(r) / rings, theta = 2 * kPi * static_cast<float>(s) / segments;
      const float n[3] = {std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
      const auto p = model.Point(n[0] * 0.5f, n[1] * 0.5f, n[2] * 0.5f);
      const auto d = model.Dir(n[0], n[1], n[2]);
      const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      g.vertices.push_back({{p[0], p[1], p[2]}, {d[0] / len, d[1] / len, d[2] / len}, {color[0], color[1], color[2], color[3]}});
    }
  const uint32_t row = segments + 1;
  for (uint32_t r = 0; r < rings; ++r)
    for (uint32_t s = 0; s < segments; ++s) {
      // a is a cell's corner on the upper ring and b the one below it, 17 vertices on. For r = 1
      // and s = 2 they are base + 19 and base + 36.
      const uint32_t a = base + r * row + s, b = a + row;
      for (uint32_t i : {a, a + 1, b, a + 1, b + 1, b}) g.smooth.push_back(i);
    }
}
// Box 0 is lifted by `lift` (the moving frame's box).
Geometry MakeScene(float lift) {
  Geometry g;
  const float ground[4] = {0.8f, 0.8f, 0.8f, 1};
  // The ground goes in first and box 0 right after it, because Frame moves vertices 24 to 47 as
  // the box. The ground's top lies at y = 0: its centre is at -0.25 and it is 0.5 thick.
  AddBox(g, Translate(0, -0.25f, 2) * Scale(14, 0.5f, 10), ground);
  for (int i = 0; i < 19; ++i) {
    // Each step adds 10, 15 and 5 to red, green and blue, starting at (61, 126, 224). The sum is
    // one integer, so an overflowing channel carries into the next: i = 7 gives (131, 232, 3), not
    // a blue of 259.
    const uint32_t rgb = 0x3d7ee0 + static_cast<uint32_t>(i) * 0x0a0f05;
    const float color[4] = {static_cast<float>((rgb >> 16) & 255) / 255, static_cast<float>((rgb >> 8) & 255) / 255,
                            static_cast<float>(rgb & 255) / 255, 1};
    // Five columns 2 apart, a row higher after every five, and depth cycling through 0, 1 and 2.
    // For i = 7 the centre is (0, 1.5, 1).
    const M4 model = Translate(-4.0f + static_cast<float>(i % 5) * 2.0f, 0.5f + static_cast<float>(i / 5) + (i == 0 ? lift : 0),
                               static_cast<float>(i % 3)) *
                     RotY(static_cast<float>(i) * 17.0f) * Scale(0.8f, 0.8f, 0.8f);
    // i = 3, 7, 11 and 15 become the spheres, the other 15 boxes.
    if (i % 4 == 3) AddSphere(g, model, color);
    else AddBox(g, model, color);
  }
  return g;
}

// --- GL -------------------------------------------------------------------------------
GLuint Shader(GLenum type, const char* src) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  return s;
}
// Returns 0 when the link fails; Setup then gives up.
GLuint Program(const char* vs, const char* fs) {
  GLuint p = glCreateProgram();
  glAttachShader(p, Shader(GL_VERTEX_SHADER, vs));
  glAttachShader(p, Shader(GL_FRAGMENT_SHADER, fs));
  glLinkProgram(p);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  return ok ? p : 0;
}

// Positions and normals are already in world space, so there is no model matrix. A face turned
// from the sun keeps 0.35 of its colour and one square to it gets 1.1. vShadow moves clip space
// from -1..1 to 0..1 without dividing by w, which an orthographic light leaves at 1.
const char* kMeshVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec3 uToLight;
out vec4 vColor;
out vec3 vShadow;
void main() {
  float lit = max(dot(normalize(aNormal), uToLight), 0.0);
  vColor = vec4(aColor.rgb * (0.35 + 0.75 * lit), aColor.a);
  vec4 s = uLightViewProj * vec4(aPos, 1.0);
  vShadow = s.xyz * 0.5 + 0.5;
  gl_Position = uViewProj * vec4(aPos, 1.0);
})";
const char* kMeshFs = R"(#version 300 es
precision mediump float;
in vec4 vColor;
in vec3 vShadow;
out vec4 oColor;
void main() { oColor = vColor; })";
// The lookup yields the outcome of a depth comparison, not a depth, so the texture needs the
// compare mode set in Setup. Taking 0.002 off keeps surfaces from shadowing themselves; across the
// light's 60-unit depth that is 0.12 units. Full shadow leaves 0.6 of the lit colour.
const char* kShadowedFs = R"(#version 300 es
precision mediump float;
precision highp sampler2DShadow;
uniform highp sampler2DShadow uShadow;
in vec4 vColor;
in vec3 vShadow;
out vec4 oColor;
void main() {
  float light = texture(uShadow, vec3(vShadow.xy, vShadow.z - 0.002));
  oColor = vec4(vColor.rgb * (0.6 + 0.4 * light), vColor.a);
})";
const char* kDepthVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * vec4(aPos, 1.0); })";
// Nothing to output: shadowFbo has no colour attachment, and the depth is written without the
// shader's help.
const char* kDepthFs = R"(#version 300 es
void main() {})";
// The depth of 0.9999 is just short of the far plane. The sky, drawn first, passes against the
// cleared depth, and the meshes drawn after it pass in front.
const char* kSkyVs = R"(#version 300 es
layout(location = 0) in vec2 aPos;
out float vT;
void main() { vT = aPos.y * 0.5 + 0.5; gl_Position = vec4(aPos, 0.9999, 1.0); })";
const char* kSkyFs = R"(#version 300 es
precision mediump float;
in float vT;
out vec4 oColor;
void main() { oColor = mix(vec4(0.93, 0.89, 0.82, 1.0), vec4(0.62, 0.76, 0.9, 1.0), vT); })";
// The one-sample edge filter, as the engine's renderer has it (platform/render/GlShaders.cpp):
// the 3D pass goes into a texture and this carries it into the frame.
const char* kEdgeVs = R"(#version 300 es
void main() {
  vec2 ndc = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  gl_Position = vec4(ndc, 0.0, 1.0);
}
)";
// lo and hi bound the brightness of the pixel and its four diagonal neighbours. Where they differ
// by less than 0.04 or a tenth of hi, whichever is larger, the pixel goes through unchanged; hi =
// 0.8 needs a difference of 0.08. Elsewhere colours are averaged along the edge: a uses two near
// samples, b adds two up to 4 pixels off per axis. If b's brightness leaves lo..hi it has reached
// across something else, and a is used.
const char* kEdgeFs = R"(#version 300 es
precision highp float;
precision highp int;
uniform sampler2D uScene;
uniform ivec2 uLast;  // the target's last column and row
out vec4 fragColor;
vec3 At(vec2 p) { return texelFetch(uScene, clamp(ivec2(p), ivec2(0), uLast), 0).rgb; }
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  vec2 p = gl_FragCoord.xy;
  vec4 m = texelFetch(uScene, ivec2(p), 0);
  vec3 nw = At(p + vec2(-1.0, 1.0)), ne = At(p + vec2(1.0, 1.0));
  vec3 sw = At(p + vec2(-1.0, -1.0)), se = At(p + vec2(1.0, -1.0));
  float lm = Luma(m.rgb), lnw = Luma(nw), lne = Luma(ne), lsw = Luma(sw), lse = Luma(se);
  float lo = min(lm, min(min(lnw, lne), min(lsw, lse)));
  float hi = max(lm, max(max(lnw, lne), max(lsw, lse)));
  vec2 dir = vec2((lsw + lse) - (lnw + lne), (lne + lse) - (lnw + lsw));
  float reduce = max((lnw + lne + lsw + lse) * 0.03125, 1.0 / 128.0);
  dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), -8.0, 8.0);
  vec3 a = 0.5 * (At(p - dir * (1.0 / 6.0)) + At(p + dir * (1.0 / 6.0)));
  vec3 b = 0.5 * a + 0.25 * (At(p - dir * 0.5) + At(p + dir * 0.5));
  float lb = Luma(b);
  vec3 c = lb < lo || lb > hi ? a : b;
  fragColor = vec4(hi - lo < max(0.04, hi * 0.1) ? m.rgb : c, m.a);
}
)";

// Positions are pixels from the lower left corner: x = 360 on a 720 wide screen becomes 0. The
// colour is multiplied by its alpha here, as Frame's blend function expects.
const char* kUiVs = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = vec4(aColor.rgb * aColor.a, aColor.a);
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
})";
const char* kUiPlainFs = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; })";
// The page's red channel is the coverage. It scales all four channels because the colour is
// already multiplied by alpha.
const char* kUiGlyphFs = R"(#version 300 es
precision mediump float;
uniform sampler2D uTex;
in vec2 vUv;
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor * texture(uTex, vUv).r; })";

// Holds an EGL context and everything drawn with it. The constructor stops at the first step that
// fails and leaves ok false, so ok has to be tested before Frame is called. The GL objects belong
// to the context and go with it, which is why the destructor deletes none of them singly.
class BareGl {
 public:
  BareGl() {
    // Read by Mesa's software rasteriser, so it is set before the display is opened. The final 0
    // keeps a value already in the environment.
    setenv("LP_NATIVE_VECTOR_WIDTH", "128", 0);
    display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return;
    eglBindAPI(EGL_OPENGL_ES_API);
    // The surface type defaults to window support, which a surfaceless display may not offer. 0
    // drops that demand, as all drawing goes to framebuffer objects.
    const EGLint config[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
    EGLConfig cfg = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, config, &cfg, 1, &count) || count < 1) return;
    const EGLint attribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    context = eglCreateContext(display, cfg, EGL_NO_CONTEXT, attribs);
    // GL calls need a current context, so this comes before Setup.
    if (context == EGL_NO_CONTEXT || !MakeCurrent()) return;
    ok = Setup();
  }
  ~BareGl() {
    if (context != EGL_NO_CONTEXT) {
      // A context that is still current is only marked for destruction, so it is released first.
      eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      eglDestroyContext(display, context);
    }
  }
  bool MakeCurrent() { return eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) == EGL_TRUE; }

  // One frame; with `moving` the box has moved: its vertices go again and the shadow map is
  // drawn first.
  void Frame(bool moving, float lift) {
    if (moving) {
      // The lift is added to the stored resting height, not to the last frame's, so it does not
      // pile up: a vertex resting at 0.9 is drawn at 0.91 for a lift of 0.01 and at 0.92 for 0.02.
      for (size_t i = 0; i < kBoxVertices; ++i)
        scene.vertices[kFirstBoxVertex + i].p[1] = boxHeights[i] + lift;
      glBindBuffer(GL_ARRAY_BUFFER, meshVbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scene.vertices.size() * sizeof(Vertex)), scene.vertices.data(),
                   GL_DYNAMIC_DRAW);
      glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
      glViewport(0, 0, kShadow, kShadow);
      glClear(GL_DEPTH_BUFFER_BIT);
      // The previous frame's UI pass left the depth test off and blending on. With the test off no
      // depth would be written and the map would stay empty.
      glEnable(GL_DEPTH_TEST);
      glDisable(GL_BLEND);
      glUseProgram(depth);
      glUniformMatrix4fv(glGetUniformLocation(depth, "uLightViewProj"), 1, GL_FALSE, lightViewProj.m.data());
      glBindVertexArray(meshVao);
      // One draw covers all meshes: the flat and curved indices lie end to end, and depth alone
      // does not need them apart.
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(flatCount + smoothCount), GL_UNSIGNED_INT, nullptr);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    // The viewport does not follow the framebuffer, and the shadow pass left it at 512².
    glViewport(0, 0, kW, kH);
    glClearColor(0.9f, 0.9f, 0.9f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glUseProgram(sky);
    glBindVertexArray(skyVao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    const GLuint mesh = moving ? shadowed : lit;
    glUseProgram(mesh);
    glBindVertexArray(meshVao);
    // uShadow reads unit 1. Unit 0 is made active again straight after, because the edge filter's
    // and the glyph page's binds below go to whichever unit is active.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, moving ? shadowTex : 0);
    glActiveTexture(GL_TEXTURE0);
    // Two draws, as the engine's batch: the flat faces, then the curved ones.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(flatCount), GL_UNSIGNED_INT, nullptr);
    // The last argument is a byte offset into the index buffer: 16 boxes of 36 flat indices, 576
    // in all, put the curved ones at byte 2304.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(smoothCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(flatCount * sizeof(uint32_t)));
    // The 3D pass through the edge filter into the frame.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    // This framebuffer shares its depth buffer with sceneFbo, and the 3D pass's depths are still
    // in it, so the test must be off for the filter to reach every pixel. No clear is needed, as
    // the filter overwrites the whole target.
    glDisable(GL_DEPTH_TEST);
    glUseProgram(edge);
    glBindTexture(GL_TEXTURE_2D, sceneColor);
    // The edge shader makes its corners from gl_VertexID and reads no attributes, so the array
    // bound here does not matter to it. The single triangle reaches out to 3 in clip space and so
    // covers the screen.
    glBindVertexArray(skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // The UI: its vertices each frame, then two blended draws.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    // Source factor GL_ONE, because the UI shaders hand over colours already multiplied by alpha.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    // Setup reserved exactly the size of ui, so ui must not grow after it.
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ui.size() * sizeof(float)), ui.data());
    glUseProgram(uiPlain);
    glDrawElements(GL_TRIANGLES, plainQuads * 6, GL_UNSIGNED_INT, nullptr);
    glUseProgram(uiGlyph);
    glBindTexture(GL_TEXTURE_2D, atlas);
    // The glyph indices follow those of the 50 panels: 50 × 6 × 4 bytes puts them at 1200.
    glDrawElements(GL_TRIANGLES, glyphQuads * 6, GL_UNSIGNED_INT, reinterpret_cast<void*>(plainQuads * 6 * sizeof(uint32_t)));
    // Without this wait an iteration could end with its drawing still queued, and the time would
    // miss it.
    glFinish();
  }

  bool ok = false;
  int Triangles() const { return static_cast<int>((flatCount + smoothCount) / 3); }
  int UiQuads() const { return plainQuads + glyphQuads; }

 private:
  // Runs once, with the context current. Uniforms stay with their program, so those set here hold
  // for every later frame; Frame sets only the depth program's light matrix itself. False means an
  // incomplete framebuffer, a program that did not link or a GL error.
  bool Setup() {
    // The target.
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    GLuint rb[2];
    glGenRenderbuffers(2, rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kW, kH);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb[0]);
    glBindRenderbuffer(GL_RENDERBUFFER, rb[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kW, kH);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb[1]);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    // The 3D pass's own target: a colour texture for the edge filter to read, and depth.
    glGenTextures(1, &sceneColor);
    glBindTexture(GL_TEXTURE_2D, sceneColor);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, kW, kH);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &sceneFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor, 0);
    // The depth buffer of the final target again, which works because both are kW × kH. Frame has
    // to allow for what the 3D pass leaves in it.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb[1]);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    // The shadow map.
    glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadow, kShadow, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Makes a lookup compare the given depth with the stored one, as sampler2DShadow requires.
    // Under the default comparison a point is lit when it is no farther from the light than the
    // stored depth.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    // Programs.
    lit = Program(kMeshVs, kMeshFs);
    shadowed = Program(kMeshVs, kShadowedFs);
    depth = Program(kDepthVs, kDepthFs);
    sky = Program(kSkyVs, kSkyFs);
    uiPlain = Program(kUiVs, kUiPlainFs);
    uiGlyph = Program(kUiVs, kUiGlyphFs);
    edge = Program(kEdgeVs, kEdgeFs);
    if (!lit || !shadowed || !depth || !sky || !uiPlain || !uiGlyph || !edge) return false;
    // glUniform calls act on the program in use, so each program is selected before its values are
    // set.
    glUseProgram(edge);
    glUniform1i(glGetUniformLocation(edge, "uScene"), 0);
    glUniform2i(glGetUniformLocation(edge, "uLast"), kW - 1, kH - 1);
    // Camera at (0, 4, -12) turned 15° down, 60° field of view; the sun turned (50, -30).
    const M4 view = RigidInverse(Translate(0, 4, -12) * Euler(15, 0));
    const M4 viewProj = Perspective(60, static_cast<float>(kW) / kH, 0.3f, 1000) * view;
    const M4 sun = Euler(50, -30);
    // The way the sunlight travels, about (-0.32, -0.77, 0.56). The shaders want the way to the
    // sun, hence the signs below.
    const auto forward = sun.Dir(0, 0, 1);
    // The light's box is 20 units square and 60 deep, centred on (0, 0, 2), above the middle of
    // the ground. The ground's corners are about 8.6 units from there and so fall inside the half
    // width of 10.
    lightViewProj = Ortho(10, -30, 30) * RigidInverse(Translate(0, 0, 2) * sun);
    for (GLuint p : {lit, shadowed}) {
      glUseProgram(p);
      glUniformMatrix4fv(glGetUniformLocation(p, "uViewProj"), 1, GL_FALSE, viewProj.m.data());
      glUniformMatrix4fv(glGetUniformLocation(p, "uLightViewProj"), 1, GL_FALSE, lightViewProj.m.data());
      glUniform3f(glGetUniformLocation(p, "uToLight"), -forward[0], -forward[1], -forward[2]);
    }
    glUseProgram(shadowed);
    glUniform1i(glGetUniformLocation(shadowed, "uShadow"), 1);
    for (GLuint p : {uiPlain, uiGlyph}) {
      glUseProgram(p);
      glUniform2f(glGetUniformLocation(p, "uScreen"), kW, kH);
    }
    glUseProgram(uiGlyph);
    glUniform1i(glGetUniformLocation(uiGlyph, "uTex"), 0);
    // The meshes.
    scene = MakeScene(0);
    for (size_t i = 0; i < kBoxVertices; ++i) boxHeights[i] = scene.vertices[kFirstBoxVertex + i].p[1];
    std::vector<uint32_t> indices = scene.flat;
    indices.insert(indices.end(), scene.smooth.begin(), scene.smooth.end());
    flatCount = scene.flat.size();
    smoothCount = scene.smooth.size();
    glGenVertexArrays(1, &meshVao);
    glBindVertexArray(meshVao);
    glGenBuffers(1, &meshVbo);
    glBindBuffer(GL_ARRAY_BUFFER, meshVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scene.vertices.size() * sizeof(Vertex)), scene.vertices.data(),
                 GL_DYNAMIC_DRAW);
    GLuint ibo;
    glGenBuffers(1, &ibo);
    // The element buffer binding is stored in the bound vertex array. Made while meshVao is bound,
    // it comes back whenever Frame binds that array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // Each pointer remembers the buffer bound at this moment. Frame refills the same meshVbo, so
    // the pointers stay good.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(6 * sizeof(float)));
    // The sky: one quad over the screen.
    const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glGenVertexArrays(1, &skyVao);
    glBindVertexArray(skyVao);
    GLuint skyVbo;
    glGenBuffers(1, &skyVbo);
    glBindBuffer(GL_ARRAY_BUFFER, skyVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    // The UI: 50 panels, each with the glyphs of its label (2, 2, 8, 5 and 2 in turn).
    auto quad = [&](float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, const float c[4]) {
      // v1 goes with the lower edge: screen y runs upwards, while the page's rows are taken as
      // running down. Each corner becomes eight floats, so a quad takes 32.
      const float corners2[4][4] = {{x0, y0, u0, v1}, {x1, y0, u1, v1}, {x1, y1, u1, v0}, {x0, y1, u0, v0}};
      for (const auto& k : corners2) ui.insert(ui.end(), {k[0], k[1], k[2], k[3], c[0], c[1], c[2], c[3]});
    };
    const float panel[4] = {0.2f, 0.3f, 0.5f, 0.8f}, white[4] = {1, 1, 1, 1};
    // The counts add up to 19 for five panels, which makes 190 glyphs over the 50.
    const int glyphs[5] = {2, 2, 8, 5, 2};
    for (int i = 0; i < 50; ++i) {
      // Five columns and ten rows. The last panel, i = 49, starts at (570, 1135) and ends at (700,
      // 1245), inside the 720 × 1280 target.
      const float x = 10.0f + static_cast<float>(i % 5) * 140.0f, y = 10.0f + static_cast<float>(i / 5) * 125.0f;
      quad(x, y, x + 130, y + 110, 0, 0, 0, 0, panel);
    }
    plainQuads = 50;
    // A second pass over the same panels, so that all glyph quads follow all plain ones and each
    // kind is one unbroken run of indices for a single draw.
    for (int i = 0; i < 50; ++i) {
      const float x = 10.0f + static_cast<float>(i % 5) * 140.0f, y = 10.0f + static_cast<float>(i / 5) * 125.0f;
      const int n = glyphs[i % 5];
      // Lines of at most five glyphs of 22×24 pixels, centred in the panel.
      for (int k = 0; k < n; ++k) {
        const int line = k / 5, col = k % 5, inLine = std::min(5, n - line * 5);
        const float gx = x + 65 - static_cast<float>(inLine) * 12 + static_cast<float>(col) * 24;
        const float gy = y + 55 - static_cast<float>(line) * 28;
        // The page is cut into cells of 24 × 26 texels, 20 to a row. With at most 8 glyphs to a
        // label k stays in the first row: k = 7 gives u = 168 / 512 and v = 0.
        const float u = static_cast<float>(k * 24 % 480) / 512, v = static_cast<float>(k / 20 * 26) / 512;
        quad(gx, gy, gx + 22, gy + 24, u, v, u + 22.0f / 512, v + 24.0f / 512, white);
        ++glyphQuads;
      }
    }
    std::vector<uint32_t> uiIndices;
    // Four vertices per quad, so quad q starts at vertex 4q; the 240 quads give 1440 indices.
    for (uint32_t q = 0; q < static_cast<uint32_t>(plainQuads + glyphQuads); ++q)
      for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) uiIndices.push_back(q * 4 + i);
    glGenVertexArrays(1, &uiVao);
    glBindVertexArray(uiVao);
    glGenBuffers(1, &uiVbo);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    // Reserves the room without filling it. Frame sends the vertices before its first UI draw.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ui.size() * sizeof(float)), nullptr, GL_DYNAMIC_DRAW);
    GLuint uiIbo;
    glGenBuffers(1, &uiIbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiIndices.size() * sizeof(uint32_t)), uiIndices.data(),
                 GL_STATIC_DRAW);
    for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
    // The stride of 8 floats and the offsets 0, 2 and 4 match the order in which quad pushes
    // position, page coordinates and colour.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(4 * sizeof(float)));
    // A glyph page: soft blobs in a 512² alpha texture.
    std::vector<uint8_t> page(512 * 512);
    for (int y = 0; y < 512; ++y)
      for (int x = 0; x < 512; ++x) {
        // Distance from the cell's centre at (11, 12). The value drops by 2 per squared texel: 255
        // in the middle, 205 five texels away, and below zero past about 11.3, where the max holds
        // it at 0.
        const float dx = static_cast<float>(x % 24) - 11, dy = static_cast<float>(y % 26) - 12;
        page[static_cast<size_t>(y * 512 + x)] = static_cast<uint8_t>(std::max(0.0f, 255 - 2.0f * (dx * dx + dy * dy)));
      }
    glGenTextures(1, &atlas);
    glBindTexture(GL_TEXTURE_2D, atlas);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 512, 512, 0, GL_RED, GL_UNSIGNED_BYTE, page.data());
    // The default minifying filter wants mipmaps. With only level 0 supplied the texture would
    // count as incomplete and the glyphs would not show.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindVertexArray(0);
    // GL keeps an error until it is asked for, so this one check covers the calls above.
    return glGetError() == GL_NO_ERROR;
  }

  EGLDisplay display = EGL_NO_DISPLAY;
  // Still EGL_NO_CONTEXT if the constructor gave up early, which tells the destructor there is
  // nothing to destroy.
  EGLContext context = EGL_NO_CONTEXT;
  GLuint fbo = 0, shadowFbo = 0, shadowTex = 0, atlas = 0, sceneFbo = 0, sceneColor = 0;
  GLuint lit = 0, shadowed = 0, depth = 0, sky = 0, uiPlain = 0, uiGlyph = 0, edge = 0;
  GLuint meshVao = 0, meshVbo = 0, skyVao = 0, uiVao = 0, uiVbo = 0;
  // The moving box's vertices: after the ground's 24, its own 24.
  static constexpr size_t kFirstBoxVertex = 24, kBoxVertices = 24;
  // Resting y of the moving box's vertices, taken from the scene built with a lift of 0.
  float boxHeights[kBoxVertices] = {};
  // Kept after the upload because moving frames edit the vertices in place and send them again.
  Geometry scene;
  size_t flatCount = 0, smoothCount = 0;
  // Built once in Setup and sent unchanged each frame, so that the upload is part of the measured
  // work.
  std::vector<float> ui;
  int plainQuads = 0, glyphQuads = 0;
  M4 lightViewProj;
};

// The static is built on the first call and shared by both benchmarks until the program ends. On
// null the benchmark has already been marked as skipped, so the caller only has to return.
BareGl* TheBare(benchmark::State& state) {
  static BareGl bare;
  if (!bare.ok) {
    state.SkipWithError("no bare OpenGL ES 3 context");
    return nullptr;
  }
  // Bound again on each call, since code run between two benchmarks may have left another context
  // current.
  bare.MakeCurrent();
  return &bare;
}

void RunBare(benchmark::State& state, bool moving) {
  BareGl* bare = TheBare(state);
  if (!bare) return;
  long frames = 0;
  // Three frames before the counter starts, so that first-use work in the driver is neither timed
  // nor counted. The frame number runs on into the timed loop: the lift climbs from 0.01 to 0.49,
  // falls to 0 at frame 50 and starts over.
  for (int i = 0; i < 3; ++i) bare->Frame(moving, 0.01f * static_cast<float>(++frames % 50));
  // Allocations are counted in the C allocator too: what the GL driver makes per frame shows
  // here, the floor of the engine's own count.
  poise_bench::AllocCounter counter(poise_bench::AllocCounter::Attribute::ByCaller);
  for (auto _ : state) bare->Frame(moving, 0.01f * static_cast<float>(++frames % 50));
  // Both counts are read before anything is put into state.counters, whose own allocations would
  // otherwise be included.
  const int64_t allocations = counter.Count(), own = counter.Program();
  const double iterations = static_cast<double>(state.iterations());
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / iterations;
  state.counters["own_allocs_per_frame"] = static_cast<double>(own) / iterations;
  state.counters["library_allocs_per_frame"] = static_cast<double>(allocations - own) / iterations;
  state.counters["triangles"] = bare->Triangles();
  state.counters["ui_quads"] = bare->UiQuads();
}

// The still frame ignores the lift it is passed, and draws no shadow map.
void BM_RenderBare(benchmark::State& state) { RunBare(state, false); }
BENCHMARK(BM_RenderBare)->Unit(benchmark::kMillisecond);

void BM_RenderMovingBare(benchmark::State& state) { RunBare(state, true); }
BENCHMARK(BM_RenderMovingBare)->Unit(benchmark::kMillisecond);

}  // namespace
