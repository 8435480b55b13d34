#pragma once
// Private to the GL renderer's .cpp files: its state and the passes that share it.
#include <epoxy/gl.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/geometry/Mesh.h"
#include "platform/math/Mat4.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/SceneDrawList.h"
#include "platform/render/UiBatches.h"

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

// Linked programs kept between runs in `dir`, so that a start needs no shader compiler:
// on Mesa's software renderer the GLSL front end costs 8 MB and a tenth of a second at
// its first compile. A file is named by a hash of its key (renderer, driver version and
// sources) and holds the key itself, which must match byte for byte. A binary the driver
// refuses (after a driver update, say) is compiled afresh and stored again.
struct ProgramCache {
  std::filesystem::path dir;  // empty keeps nothing
  int loaded = 0, stored = 0;

  bool Load(Program& p, const std::string& name, const std::string& key);
  void Store(const Program& p, const std::string& name, const std::string& key);
  std::filesystem::path FileFor(const std::string& name, const std::string& key) const;
};

// Loads from `cache` or compiles and links (and stores in `cache`); false with the
// driver's log in `error`. `defines` (with any text both stages share) go right after each source's #version line.
bool BuildProgram(Program& p, const char* vertex, const char* fragment, std::string* error,
                  const std::string& defines = {}, ProgramCache* cache = nullptr, const char* name = "program");
// Float attributes 0, 1, … of these sizes, one after another in each vertex of the bound
// array buffer, for the bound vertex array.
void FloatAttributes(std::initializer_list<int> sizes);

extern const char* const kMeshLight;
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kEdgeVertex;
extern const char* const kEdgeFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;
extern const char* const kUiPlainFragment;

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
  bool crisp = false;      // the placeholder checker: nearest texels at any size
  bool mipmapped = false;  // made once the picture is drawn well below its size
  int border = 0;          // clear texels around the picture's own
  int width = 0, height = 0;  // the picture's
  // Texture coordinates of the picture's (u, v) in 0..1: the same, inset past the border.
  float U(float u) const { return Inset(u, width); }
  float V(float v) const { return Inset(v, height); }
  float Inset(float t, int size) const {
    return (static_cast<float>(border) + t * static_cast<float>(size)) / static_cast<float>(size + 2 * border);
  }
};

// A mesh in the mesh batch as it was put there.
struct MeshBatchPart {
  std::shared_ptr<const Mesh> mesh;  // kept, so that its address stays its own
  Mat4 model;
  Color color;
};

// The batch's triangles by how they are drawn, in this order in its index buffer, so
// that each program and culling state is set once: solid meshes without the faces turned
// from the camera, flat faces lit at their vertices (FACE_LIT) and the rest per pixel.
enum class BatchRange { SolidFlat, SolidSmooth, OpenSmooth, OpenFlat, Count };
struct MeshBatch {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
  GLsizei ranges[static_cast<int>(BatchRange::Count)] = {};  // indices in each range
  bool faceLit = false;  // flat faces sorted out of the others
  std::vector<MeshBatchPart> parts;  // in draw order
};

struct GlyphPageEntry {
  GLuint tex = 0;
  const void* font = nullptr;
  uint64_t version = ~uint64_t{0};
  uint64_t generation = ~uint64_t{0};
};

}  // namespace gl

struct GlRenderer::Impl {
  Options options;  // as resolved for this renderer: no Auto, no 0 samples, no -1 size
  std::string rendererName;
  long frame = 0;
  gl::Program depth, ui, uiPlain, sky, edge;
  // textured | shadowed << 1 | batched << 2 | face lit << 3
  static constexpr int kMeshVariants = 16;
  gl::Program meshPrograms[kMeshVariants];  // built when first needed
  bool localViewer = true;      // highlights from the camera's position (GPUs) or from afar
  bool faceLit = false;         // flat faces of the batch lit at their vertices
  gl::ProgramCache programCache;
  bool programsFailed = false;  // the 3D programs would not build; said once
  GLuint whiteTexture = 0;

  // The frame ends up in the window's framebuffer, or offscreen in `frameFbo` (colour,
  // with depth when the 3D pass draws straight into it). A multisampled 3D pass draws
  // into `msFbo` and is resolved into the frame before the UI goes on top.
  // `width` × `height` is what is drawn in; `outWidth` × `outHeight` what was asked for. When
  // they differ (`scaled`) a window frame is drawn offscreen and stretched into the window.
  int width = 0, height = 0;
  int outWidth = 0, outHeight = 0;
  bool scaled = false;
  int maxSide = 4096;  // the GPU's largest render target side and viewport
  GLuint frameFbo = 0, frameColor = 0, frameDepth = 0;
  GLuint msFbo = 0, msColor = 0, msDepth = 0;
  // One sample with the edge filter: the 3D pass draws into `sceneColor` (a texture), which
  // the filter reads into the frame (GlPostPass). `filtering`: this frame's 3D pass does.
  // With `copyShadowMap` (the software renderer's records, below) the 3D pass draws into a
  // renderbuffer (`sceneDrawColor`) copied into `sceneColor` for the filter: a texture
  // drawn into would make every later texture change of the UI pass wait for the frame.
  bool edgeFilter = false;
  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
  GLuint sceneDrawFbo = 0, sceneDrawColor = 0;
  GLuint emptyVao = 0;  // for the passes whose vertices come from gl_VertexID alone
  bool filtering = false;
  int samples = 1;
  bool haveFrame = false;

  // Shadow map, and what it was last drawn from: it is drawn again only when that changed.
  // With `copyShadowMap` it is drawn into `shadowDrawTex` and copied into the `shadowTex`
  // that the meshes sample. Mesa's software renderer keeps a finished frame's render
  // targets in its records until it reuses that record, which may be never: a texture
  // drawn into once is then taken as still being drawn, and each later change of the
  // bound textures (the UI pass to the 3D pass, every frame) waits for the frame so far
  // and splits it in two. The copy is never drawn into, so never taken for one.
  GLuint shadowFbo = 0, shadowTex = 0;
  GLuint shadowDrawFbo = 0, shadowDrawTex = 0;
  bool copyShadowMap = false;
  int shadowSize = 0;
  std::vector<float> shadowKey;
  std::vector<std::shared_ptr<const Mesh>> shadowKeyMeshes;  // keeps the key's addresses unique
  bool shadowValid = false;

  std::unordered_map<const Mesh*, gl::MeshEntry> meshes;
  gl::MeshBatch meshBatch;  // opaque meshes without a picture (GlMeshBatch)
  // Pictures as drawn upright and on meshes, and as drawn turned in the UI: with a clear
  // border, for soft edges (GlUiPass), apart so that the others' mipmaps line up with the
  // picture's own texels.
  std::unordered_map<const void*, gl::TextureEntry> textures, borderedTextures;
  std::vector<gl::GlyphPageEntry> glyphPages;

  GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;
  size_t uiQuadCapacity = 0;
  std::vector<float> uiVertices;
  std::vector<UiBatchKey> uiKeys;
  std::vector<const gl::TextureEntry*> uiTextures;
  std::vector<bool> uiSoftEdges;
  std::vector<UiBatch> uiBatches;

  ~Impl();
  bool Init(std::string* error);
  bool EnsureTarget(int w, int h, bool stretched);
  void DeleteTargets();
  GLuint FrameBuffer() const;
  void BindScene(int w, int h);
  void ResolveScene(const SceneDrawList& scene);
  // The edge filter from `sceneColor` into the frame; false if its program would not build.
  bool DrawEdgeFilter();
  void DrawSky(const SceneDrawList& scene, const Mat4& viewProj);
  void PresentStretched();
  void BindFrame(int w, int h);
  bool EnsureShadowMap(int size);
  void DeleteShadowMap();
  bool Ensure3dPrograms();
  gl::Program* MeshProgram(bool textured, bool shadowed, bool batched = false, bool faceLit = false);
  // Puts `draws` into the mesh batch unless it holds them already; its index count. The
  // solid ones come first.
  // The batch holding `draws`, made again only when they changed; false when empty.
  bool UpdateMeshBatch(const std::vector<const MeshDraw*>& draws);
  void DeleteMeshBatch();

  gl::MeshEntry* MeshFor(const std::shared_ptr<const Mesh>& m);
  // `minification`: texels per screen pixel where the picture is drawn; mipmaps are made
  // only once it is drawn well below its size.
  GLuint TextureFor(const std::shared_ptr<const class Picture>& p, float minification);
  // The same with its layout; null (draw white) for a picture without pixels.
  const gl::TextureEntry* TextureEntryFor(const std::shared_ptr<const class Picture>& p, float minification,
                                          bool bordered = false);
  GLuint GlyphPageTexture(const GlyphAtlas& font, int page);
  void Sweep();

  // The passes; each returns what it drew.
  void DrawScene(const SceneDrawList& scene, int w, int h, RenderStats& stats);
  void DrawUi(const UiDrawList& list, int w, int h, RenderStats& stats);
};

}  // namespace platform
