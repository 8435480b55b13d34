#pragma once
// What the content tools share: an offscreen renderer whose pixels are the same on every
// run and machine, the world bounds of meshes, a square frame of a scene drawn from the
// front, and files written only when their bytes change.
//
// The pixels are deterministic: llvmpipe is pinned to one vector width
// (LP_NATIVE_VECTOR_WIDTH=128, set before the context is made unless the caller chose),
// the frame has a fixed size, camera, light and background, the renderer has the full
// look whatever it runs on, and the PNG encoder has no time stamps or options that vary.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/app/Engine.h"
#include "platform/math/Vec.h"
#include "platform/render/EglContext.h"
#include "platform/render/GlRenderer.h"
#include "platform/scene/Scene.h"

namespace bake {

struct Bounds {
  platform::Vec3 min{1e9f, 1e9f, 1e9f}, max{-1e9f, -1e9f, -1e9f};
  bool Empty() const { return min.x > max.x; }
  void Add(platform::Vec3 p);
};

// The world bounds of the object's mesh (`recursive`: and of every mesh below it), from
// each mesh's own bounds; hidden objects count only when `hiddenToo`.
void AddMeshBounds(platform::SceneObject& o, Bounds& b, bool recursive = true, bool hiddenToo = true);

class OffscreenBaker {
 public:
  // Null, with an error line tagged `who`, when no offscreen context can be made.
  static std::unique_ptr<OffscreenBaker> Create(std::string_view who);

  // Adds a camera looking along +z at the bounds (square, with room around them), a sun
  // and, below the bounds, a strip of ground when `ground` is set; renders `size` square.
  std::shared_ptr<platform::Picture> RenderFramed(platform::Scene& scene, const Bounds& b, int size, bool ground);

  // The engine the baked scenes belong to: a world of the baker's own, never ticked, so a
  // bake leaves whatever else runs alone.
  platform::Engine& GetEngine() { return *_engine; }

 private:
  OffscreenBaker() = default;
  std::unique_ptr<platform::Engine> _engine = std::make_unique<platform::Engine>();
  std::unique_ptr<platform::EglContext> _context;
  std::unique_ptr<platform::GlRenderer> _renderer;
};

// Writes `bytes` to `file` unless it already holds exactly them; `written` says which.
// False (with an error line tagged `who`) when it cannot be written.
bool WriteIfChanged(const std::filesystem::path& file, std::string_view bytes, bool& written, std::string_view who);
// The same for a picture as PNG.
bool WritePngIfChanged(const std::filesystem::path& file, const platform::Picture& picture, bool& written,
                       std::string_view who);

}  // namespace bake
