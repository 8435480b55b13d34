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
// programs (it follows their defines): what the surface gets in any case (ambient) and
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
  ambient = base * uAmbient;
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
#if BATCHED
layout(location = 2) in vec4 aColor;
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
#else
  vec4 w = uModel * vec4(aPos, 1.0);
  vNormal = uNormalMat * aNormal;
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
  fragColor = vec4(ambient + direct * lit, base.a);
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
