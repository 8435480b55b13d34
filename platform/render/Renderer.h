#pragma once
// The render room: a Renderer draws one frame — the scene as its main camera sees it
// (meshes lit by one directional light, with a shadow map when it is switched on), then
// the UI draw list on top — into its target at the size it is given. GlRenderer does
// this through OpenGL ES 3 (a window's framebuffer, or an offscreen target that can be
// read back for screenshots and answer pictures); NullRenderer only counts, for tests and
// headless runs. What to draw comes as two lists (SceneDrawList, UiDrawList) gathered by
// the frame loop, which draws nothing at all when they are the same as last time.
#include <memory>

#include "platform/render/Picture.h"
#include "platform/render/SceneDrawList.h"

namespace platform {

struct UiDrawList;

struct RenderStats {
  long frames = 0;
  int meshes = 0;         // drawn in the last frame
  int shadowCasters = 0;  // drawn into the shadow map in the last frame (0 when it was kept)
  long shadowMapDraws = 0;  // times the shadow map was drawn, in all
  int faceLitTriangles = 0;  // of the last frame's, lit at their vertices
  int uiQuads = 0;
  int uiBatches = 0;
};

class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void Render(const SceneDrawList& scene, const UiDrawList& ui, int width, int height) = 0;
  // The last frame, RGBA8 rows from the top; null when there is none to read.
  virtual std::shared_ptr<Picture> ReadPixels() = 0;
  const RenderStats& Stats() const { return _stats; }

 protected:
  RenderStats _stats;
};

class NullRenderer : public Renderer {
 public:
  void Render(const SceneDrawList& scene, const UiDrawList& ui, int width, int height) override;
  std::shared_ptr<Picture> ReadPixels() override { return nullptr; }
};

}  // namespace platform
