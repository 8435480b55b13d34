/*
 * Fills the frame statistics from the two lists alone, with no graphics calls.
 */
#include "platform/render/DrawList.h"
#include "platform/render/Renderer.h"

namespace platform {

void NullRenderer::Render(const SceneDrawList& scene, const UiDrawList& ui, int, int) {
  ++_stats.frames;
  // Without a camera the scene counts as undrawn.
  _stats.meshes = scene.hasCamera ? static_cast<int>(scene.meshes.size()) : 0;
  _stats.shadowCasters = 0;
  _stats.uiQuads = static_cast<int>(ui.quads.size());
  _stats.uiBatches = 0;
}

}  // namespace platform
