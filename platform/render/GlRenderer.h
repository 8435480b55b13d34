#pragma once
// The OpenGL ES 3 renderer (through libepoxy). It draws into the framebuffer of the
// context that is current (a window), or into its own offscreen target that ReadPixels
// reads back. It keeps its own GPU copies of meshes, pictures and glyph pages and lets
// them go once their owners have gone.
//
// What a frame costs is chosen by the renderer underneath (RenderQuality). On a GPU the
// 3D pass is multisampled (4 samples) and shadows are a soft 3×3 lookup in a 1024² map. On
// a software renderer (Mesa's llvmpipe and its kind, which draw on the CPU cores the game
// also needs) the 3D pass has one sample and shadows one filtered lookup in a 512² map:
// there multisampling alone costs as much as the rest of the frame. The UI pass is never
// multisampled: its pictures and glyphs carry their own antialiased edges (a turned picture
// fades over its edge). A one-sample 3D pass is drawn into a texture and smoothed by an
// edge filter on its way into the frame, for about what a second sample would cost there. $POISE_MSAA (1 for none, 2, 4, 8) overrides the sample count.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/math/Color.h"
#include "platform/render/Renderer.h"
#include "platform/render/TargetSize.h"

namespace platform {

enum class ShadowFilter { Auto, Single, Soft };
// Full: 4 samples, soft shadows in 1024², highlights seen from the camera's position.
// Lean: 1 sample, one shadow lookup in 512², highlights seen from afar. Auto: full on a
// GPU, lean on a software renderer. Each of the fields below may still say otherwise.
enum class RenderQuality { Auto, Lean, Full };

class GlRenderer : public Renderer {
 public:
  enum class Target { Window, Offscreen };
  struct Options {
    Target target = Target::Offscreen;
    RenderQuality quality = RenderQuality::Auto;
    int samples = 0;            // of the 3D pass; 0: the quality's, unless $POISE_MSAA says
    int shadowMapSize = -1;     // -1: the quality's; 0 switches shadows off
    ShadowFilter shadowFilter = ShadowFilter::Auto;  // Auto: the quality's
    // Lean: the flat faces of meshes drawn together are lit once at their vertices, not at
    // every pixel; the picture is the same. False lights every pixel (to compare with).
    bool faceLighting = true;
    // With one sample in the 3D pass, an edge filter smooths its stair-stepped outlines
    // (one pass over the frame; GlPostPass); false leaves them as rasterised.
    bool edgeFilter = true;
    // Where linked programs are kept for the next start (no shader compiler needed then);
    // empty keeps none.
    std::filesystem::path programCache{};
    // Pixels a frame is drawn in at most (see TargetSize.h): a larger frame is drawn smaller
    // and scaled up, as one larger than the GPU's largest target is.
    int64_t pixelBudget = kDefaultPixelBudget;
  };

  // Needs a current OpenGL ES 3 context. Null with the reason in `error` otherwise.
  static std::unique_ptr<GlRenderer> Create(const Options& options, std::string* error);
  ~GlRenderer() override;

  void Render(const SceneDrawList& scene, const UiDrawList& ui, int width, int height) override;
  std::shared_ptr<Picture> ReadPixels() override;
  // Clears the target and waits for the GPU: the floor under a frame's cost.
  void ClearOnly(int width, int height, Color color);
  // The size the last frame was drawn in (smaller than asked when over the budget or the
  // GPU's largest target side).
  TargetSize DrawnSize() const;
  // Blocks until the GPU has finished the frame.
  void Finish();

  // What was chosen: the quality (Lean or Full), samples of the 3D pass, shadow map size
  // and lookup.
  RenderQuality Quality() const;
  int Samples() const;
  int ShadowMapSize() const;
  // Whether the 3D pass goes through the edge filter (one sample and the option on).
  bool EdgeFilter() const;
  // Programs this renderer took from its program cache instead of compiling them.
  int ProgramsFromCache() const;
  ShadowFilter Shadows() const;
  // The GL renderer's name and the choices above, for the log.
  std::string Description() const;
  // Whether a GL_RENDERER string names a renderer that draws on the CPU.
  static bool IsSoftwareRenderer(std::string_view glRenderer);

  struct Impl;

 private:
  explicit GlRenderer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> _impl;
};

}  // namespace platform
