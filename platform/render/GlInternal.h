#pragma once
// Private to the GL renderer's .cpp files: its state and the passes that share it.
#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/geometry/Mesh.h"
#include "platform/math/Mat4.h"
#include "platform/render/GlRenderer.h"

namespace platform {

class Scene;
class GlyphAtlas;
struct UiDrawList;

namespace gl {

struct Program {
  GLuint id = 0;
  std::unordered_map<std::string, GLint> uniforms;
  GLint U(const char* name);
};

// Compiles and links; false with the driver's log in `error`.
bool BuildProgram(Program& p, const char* vertex, const char* fragment, std::string* error);
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

struct MeshEntry {
  std::weak_ptr<const Mesh> owner;
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
  Vec3 boundsMin, boundsSize;
  long lastUsed = 0;
};

struct TextureEntry {
  std::weak_ptr<const void> owner;
  GLuint tex = 0;
  long lastUsed = 0;
};

struct GlyphPageEntry {
  GLuint tex = 0;
  const void* font = nullptr;
  uint64_t version = ~uint64_t{0};
  uint64_t generation = ~uint64_t{0};
};

}  // namespace gl

struct GlRenderer::Impl {
  Options options;
  long frame = 0;
  gl::Program mesh, depth, ui;
  GLuint whiteTexture = 0;

  // Offscreen target: multisampled colour and depth, resolved into `resolveFbo`.
  int width = 0, height = 0;
  GLuint msFbo = 0, msColor = 0, msDepth = 0, resolveFbo = 0, resolveColor = 0;
  int samples = 1;
  bool haveFrame = false;

  // Shadow map.
  GLuint shadowFbo = 0, shadowTex = 0;
  int shadowSize = 0;

  std::unordered_map<const Mesh*, gl::MeshEntry> meshes;
  std::unordered_map<const void*, gl::TextureEntry> textures;
  std::vector<gl::GlyphPageEntry> glyphPages;

  GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;
  size_t uiQuadCapacity = 0;
  std::vector<float> uiVertices;

  ~Impl();
  bool Init(std::string* error);
  bool EnsureTarget(int w, int h);
  void BindTarget(int w, int h);
  void ResolveTarget();
  bool EnsureShadowMap(int size);

  gl::MeshEntry* MeshFor(const std::shared_ptr<const Mesh>& m);
  GLuint TextureFor(const std::shared_ptr<const class Picture>& p);
  GLuint GlyphPageTexture(const GlyphAtlas& font, int page);
  void Sweep();

  // The passes; each returns what it drew.
  void DrawScene(Scene& scene, int w, int h, RenderStats& stats);
  void DrawUi(const UiDrawList& list, int w, int h, RenderStats& stats);
};

}  // namespace platform
