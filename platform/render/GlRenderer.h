#pragma once
// The OpenGL ES 3 renderer (through libepoxy). It draws into the framebuffer of the
// context that is current (a window), or into its own multisampled offscreen target that
// ReadPixels reads back. It keeps its own GPU copies of meshes, pictures and glyph pages
// and lets them go once their owners have gone.
#include <memory>
#include <string>

#include "platform/math/Color.h"
#include "platform/render/Renderer.h"

namespace platform {

class GlRenderer : public Renderer {
 public:
  enum class Target { Window, Offscreen };
  struct Options {
    Target target = Target::Offscreen;
    int samples = 4;            // offscreen multisampling; 1 for none
    int shadowMapSize = 1024;   // 0 switches shadows off
  };

  // Needs a current OpenGL ES 3 context. Null with the reason in `error` otherwise.
  static std::unique_ptr<GlRenderer> Create(const Options& options, std::string* error);
  ~GlRenderer() override;

  void Render(Scene& scene, const UiDrawList& ui, int width, int height) override;
  std::shared_ptr<Picture> ReadPixels() override;
  // Clears the target and waits for the GPU: the floor under a frame's cost.
  void ClearOnly(int width, int height, Color color);
  // Blocks until the GPU has finished the frame.
  void Finish();

  struct Impl;

 private:
  explicit GlRenderer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> _impl;
};

}  // namespace platform
