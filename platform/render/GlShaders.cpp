// Shader sources of the GL renderer (GLSL ES 3.00) and their build.
#include <vector>

#include <fmt/format.h>

#include "platform/render/GlInternal.h"

namespace platform::gl {

GLint Program::U(const char* name) {
  auto it = uniforms.find(name);
  if (it != uniforms.end()) return it->second;
  GLint loc = glGetUniformLocation(id, name);
  uniforms.emplace(name, loc);
  return loc;
}

namespace {
GLuint Compile(GLenum kind, const char* source, std::string* error) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
    glGetShaderInfoLog(s, static_cast<GLsizei>(log.size()), nullptr, log.data());
    if (error) *error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

namespace {
std::string WithDefines(const char* source, const std::string& defines) {
  std::string s(source);
  if (defines.empty()) return s;
  auto line = s.find('\n');
  return line == std::string::npos ? s + "\n" + defines : s.insert(line + 1, defines);
}
}  // namespace

bool BuildProgram(Program& p, const char* vertex, const char* fragment, std::string* error, const std::string& defines,
                  ProgramCache* cache, const char* name) {
  std::string key;
  if (cache && !cache->dir.empty()) {
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    key = fmt::format("{}\n{}\n{}\n{}", renderer ? renderer : "?", version ? version : "?", defines, vertex);
    key.push_back('\0');
    key += fragment;
    if (cache->Load(p, name, key)) return true;
  }
  GLuint vs = Compile(GL_VERTEX_SHADER, WithDefines(vertex, defines).c_str(), error);
  if (!vs) return false;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, WithDefines(fragment, defines).c_str(), error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  p.id = glCreateProgram();
  if (!key.empty()) glProgramParameteri(p.id, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
  glAttachShader(p.id, vs);
  glAttachShader(p.id, fs);
  glLinkProgram(p.id);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
    if (error) *error = std::string("link: ") + log;
    glDeleteProgram(p.id);
    p.id = 0;
    return false;
  }
  if (!key.empty()) cache->Store(p, name, key);
  return true;
}

// The light on a surface of normal N seen along V, shared by both stages of the mesh
// programs (it follows their defines): what the surface gets in any case (ambient, more
// from above than from below) and
// what the light adds where nothing shadows it (diffuse and highlight), with N·L for the
// shadow's bias. x^48 by squaring: the same highlight as pow(), without its
// exp2(log2()) per pixel.
const char* const kMeshLight = R"(precision highp float;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
void Shade(vec3 N, vec3 V, vec3 base, out vec3 ambient, out vec3 direct, out float ndl) {
  if (dot(N, V) < 0.0) N = -N;  // the inside of an open or inverted mesh
  vec3 L = -uLightDir;
  ndl = max(dot(N, L), 0.0);
  vec3 H = normalize(L + V);
  float x = max(dot(N, H), 0.0);
  float x2 = x * x, x4 = x2 * x2, x8 = x4 * x4, x16 = x8 * x8;
  float specular = x16 * x16 * x16 * 0.18 * ndl;
  // More of the sky's light on what faces up than on what faces down: tops read as tops.
  ambient = base * uAmbient * (0.8 + 0.35 * N.y);
  direct = base * uLightColor * ndl + uLightColor * specular;
}
)";

// Lit meshes. Meshes carry no texture coordinates, so a picture is laid on each face by
// box projection over the mesh's bounds, upright on the side faces. FACE_LIT (batched
// flat faces, highlights seen from afar) lights each triangle at its vertices: its
// normal and view are the same everywhere on it, so is its light, and the pixels only
// look up the shadow.
const char* const kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform mat4 uLightViewProj;
uniform vec3 uBoundsMin;
uniform vec3 uBoundsSize;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vLight;
out vec2 vUv;
uniform vec3 uViewBack;
uniform vec3 uBoxScale;  // a box's placement scale along its axes; 0: not a box
out vec3 vBoxAt;         // where on a box, from its centre along its axes, in world units
flat out vec3 vBoxHalf;  // the box's half size in world units; 0: no bevel
#if BATCHED
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec3 aBoxAt;
layout(location = 4) in vec3 aBoxHalf;
flat out vec4 vColor;
#endif
#if FACE_LIT
flat out vec3 vAmbientLight;
flat out vec3 vDirectLight;
flat out float vNdl;
#endif
void main() {
#if BATCHED
  vec4 w = vec4(aPos, 1.0);  // placed in the world already, with its normal
  vNormal = aNormal;
  vColor = aColor;
  vBoxAt = aBoxAt;
  vBoxHalf = aBoxHalf;
#else
  vec4 w = uModel * vec4(aPos, 1.0);
  vNormal = uNormalMat * aNormal;
  vBoxAt = (aPos - (uBoundsMin + 0.5 * uBoundsSize)) * uBoxScale;
  vBoxHalf = 0.5 * uBoundsSize * uBoxScale;
#endif
  vWorld = w.xyz;
  vLight = uLightViewProj * w;
  vec3 p = (aPos - uBoundsMin) / max(uBoundsSize, vec3(1e-5));
  vec3 n = abs(aNormal);
  if (n.x >= n.y && n.x >= n.z) vUv = vec2(aNormal.x > 0.0 ? p.z : 1.0 - p.z, 1.0 - p.y);
  else if (n.y >= n.z) vUv = vec2(p.x, aNormal.y > 0.0 ? 1.0 - p.z : p.z);
  else vUv = vec2(aNormal.z > 0.0 ? 1.0 - p.x : p.x, 1.0 - p.y);
#if FACE_LIT
  Shade(normalize(aNormal), uViewBack, aColor.rgb, vAmbientLight, vDirectLight, vNdl);
#endif
  gl_Position = uViewProj * w;
}
)";

// Variants by define, so that no pixel pays for what its mesh does not use (a software
// renderer runs both sides of a branch): TEXTURED, SHADOWED, SHADOW_SOFT (nine lookups
// instead of one), LOCAL_VIEWER (the highlight seen from the camera's position rather
// than from far along its view, one normalisation less per pixel), BATCHED (many
// meshes in one draw, placed in the world and coloured by their vertices) and FACE_LIT
// (the light from the vertices, above).
const char* const kMeshFragment = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec3 vNormal;
in vec3 vWorld;
in vec4 vLight;
in vec2 vUv;
#if BATCHED
flat in vec4 vColor;
#endif
in vec3 vBoxAt;
flat in vec3 vBoxHalf;
#if FACE_LIT
flat in vec3 vAmbientLight;
flat in vec3 vDirectLight;
flat in float vNdl;
#endif
uniform vec4 uColor;
uniform sampler2D uTex;
uniform vec4 uTexInset;  // the picture's part of its texture: scale, offset
uniform vec2 uTexEdge;   // half a texel of the picture, kept off its clear border
uniform vec3 uCameraPos;
uniform vec3 uViewBack;  // towards the camera from far along its view
uniform float uLocalViewer;  // 1 for a perspective camera, 0 for an orthographic one
uniform float uShadowStrength;
uniform sampler2DShadow uShadow;
uniform vec2 uShadowTexel;
uniform vec3 uHazeColor;
uniform vec2 uHaze;  // where haze starts, and 1 over the distance it takes to be whole (0: none)
out vec4 fragColor;

#if SHADOWED
// Each lookup compares four texels and blends them (the map is filtered linearly).
float ShadowTerm(float ndl) {
  vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
  if (p.z >= 1.0 || p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0) return 1.0;
  // Steeper surfaces need a larger bias against acne.
  float bias = 0.0008 + 0.0025 * (1.0 - ndl);
#if SHADOW_SOFT
  float s = 0.0;
  for (int x = -1; x <= 1; ++x)
    for (int y = -1; y <= 1; ++y)
      s += texture(uShadow, vec3(p.xy + vec2(float(x), float(y)) * uShadowTexel, p.z - bias));
  return s / 9.0;
#else
  return texture(uShadow, vec3(p.xy, p.z - bias));
#endif
}
#endif

void main() {
#if BATCHED
  vec4 base = vColor;
#else
  vec4 base = uColor;
#endif
#if TEXTURED
  vec2 uv = clamp(vUv, uTexEdge, 1.0 - uTexEdge) * uTexInset.xy + uTexInset.zw;
  vec4 t = texture(uTex, uv);
  base *= vec4(t.a > 0.0 ? t.rgb / t.a : t.rgb, t.a);  // pictures are premultiplied
#endif
#if FACE_LIT
  vec3 ambient = vAmbientLight, direct = vDirectLight;
  float ndl = vNdl;
#else
#if LOCAL_VIEWER
  vec3 V = uLocalViewer > 0.5 ? normalize(uCameraPos - vWorld) : uViewBack;
#else
  vec3 V = uViewBack;
#endif
  vec3 ambient, direct;
  float ndl;
  Shade(normalize(vNormal), V, base.rgb, ambient, direct, ndl);
#endif
  float lit = 1.0;
#if SHADOWED
  if (ndl > 0.0) lit = mix(1.0, ShadowTerm(ndl), uShadowStrength);
#endif
  vec3 colour = ambient + direct * lit;
  // A box's edges catch the light: on a face one of the distances to the box's sides is 0
  // (the face's own), the next smallest is the way to the face's nearest edge.
  vec3 inside = vBoxHalf - abs(vBoxAt);
  float edge = max(min(inside.x, inside.y), min(max(inside.x, inside.y), inside.z));
  float width = min(0.07, 0.3 * min(vBoxHalf.x, min(vBoxHalf.y, vBoxHalf.z)));
  float bevel = width > 0.0 ? 1.0 - clamp(edge / width, 0.0, 1.0) : 0.0;
  colour += (bevel * bevel) * (0.08 + 0.14 * lit) * vec3(1.0, 0.98, 0.95);
  float haze = clamp((length(vWorld - uCameraPos) - uHaze.x) * uHaze.y, 0.0, 1.0);
  fragColor = vec4(mix(colour, uHazeColor, haze * (2.0 - haze)), base.a);
}
)";

// The sky: one triangle over the whole view at the far plane, so that the depth test
// leaves it only the pixels that no mesh covers. Each corner's ray runs from the near
// plane to the far one (right for a perspective and an orthographic camera alike); the
// rays interpolate linearly over the screen, and their height picks the colour: the
// horizon's below and at it, shading to the overhead colour near the top of the view.
const char* const kSkyVertex = R"(#version 300 es
uniform mat4 uInverseViewProj;
out vec3 vRay;
void main() {
  vec2 ndc = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vec4 nearPoint = uInverseViewProj * vec4(ndc, -1.0, 1.0);
  vec4 farPoint = uInverseViewProj * vec4(ndc, 1.0, 1.0);
  vRay = farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w;
  gl_Position = vec4(ndc, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(#version 300 es
precision highp float;
in vec3 vRay;
uniform vec3 uHorizon;
uniform vec3 uOverhead;
out vec4 fragColor;
void main() {
  float up = clamp(normalize(vRay).y * 1.6, 0.0, 1.0);
  fragColor = vec4(mix(uHorizon, uOverhead, up * (2.0 - up)), 1.0);
}
)";

// The edge filter of a one-sample 3D pass: where brightness changes across a pixel, the
// direction of the edge is read from the four diagonal neighbours and the pixel blended
// with pixels along the edge (never across it), up to four away, so a stair-stepped
// outline comes out smooth; a blend that brings in brightness from outside the
// neighbourhood (a thin line, a corner) falls back to the two nearest. Where the
// neighbourhood is flat the pixel stays as drawn.
// Measured on llvmpipe, which runs both sides of a branch and whose filtered reads cost
// more than whole texels: nine whole-texel reads and a selection at the end cost half of
// an early return (which stops it from shading pixels in bulk) or of filtered reads.
const char* const kEdgeVertex = R"(#version 300 es
void main() {
  vec2 ndc = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  gl_Position = vec4(ndc, 0.0, 1.0);
}
)";

const char* const kEdgeFragment = R"(#version 300 es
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

const char* const kDepthVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
uniform mat4 uMvp;
void main() { gl_Position = uMvp * vec4(aPos, 1.0); }
)";

const char* const kDepthFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// UI quads in screen pixels. Colours leave the vertex shader premultiplied, so that a
// gradient's alpha blends the way its corners say. A quad with a picture or glyph takes
// the textured program; a plain colour (or gradient) the plain one, which samples
// nothing: a software renderer pays for a texture lookup at every pixel whether its
// result is used or not.
const char* const kUiVertex = R"(#version 300 es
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
}
)";

// Pictures are uploaded premultiplied, so filtering never pulls the colour of transparent
// texels into an edge; glyph pages are read as coverage in all four channels (their
// texture swizzle), so the one product serves both.
const char* const kUiFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTex, vUv); }
)";

const char* const kUiPlainFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

}  // namespace platform::gl
