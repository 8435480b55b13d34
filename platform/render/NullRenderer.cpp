#include "platform/camera/Camera.h"
#include "platform/render/DrawList.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"

namespace platform {

void NullRenderer::Render(Scene& scene, const UiDrawList& ui, int, int) {
  ++_stats.frames;
  _stats.meshes = 0;
  _stats.shadowCasters = 0;
  if (Camera::MainOf(scene)) {
    for (MeshRenderer* m : scene.FindComponents<MeshRenderer>())
      if (m->Enabled() && m->GetMesh() && !m->GetMesh()->Empty()) ++_stats.meshes;
  }
  _stats.uiQuads = static_cast<int>(ui.quads.size());
  _stats.uiBatches = 0;
}

}  // namespace platform
