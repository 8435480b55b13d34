/*
 * Hands out the mesh to draw for an object, building the shaped ones lazily and keeping them until
 * shape, size or axis changes. At start-up it also installs hooks through which physics reads an
 * object's mesh points, hides a broken original and dresses its fragments. Those hooks go through
 * the same GetMesh and SetMesh as drawing does, so physics and picture share one mesh.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/physics/BodyLook.h"
#include "platform/scene/SceneObject.h"

namespace platform {

POISE_COMPONENT(MeshRenderer);

namespace {
// Physics draws on the meshes of the objects it shapes and breaks, through these hooks.
[[maybe_unused]] const bool kBodyLookInstalled = [] {
  BodyLook::Install({
      .meshPoints = [](SceneObject& o) -> const std::vector<Vec3>* {
        // The pointer handed back reaches into the renderer's current mesh, so use it before a
        // rebuild or SetMesh replaces that mesh.
        auto* look = o.GetComponent<MeshRenderer>();
        const Mesh* mesh = look ? look->GetMesh() : nullptr;
        return mesh ? &mesh->positions : nullptr;
      },
      .hide =
          [](SceneObject& original) {
            if (auto* look = original.GetComponent<MeshRenderer>()) look->SetEnabled(false);
          },
      .dressFragment =
          [](SceneObject& original, SceneObject& fragment, std::shared_ptr<const Mesh> mesh) {
            auto* mr = fragment.AddComponent<MeshRenderer>();
            // SetMesh also turns Shape to Custom, which keeps GetMesh from building a box over the
            // fragment.
            mr->SetMesh(std::move(mesh));
            if (auto* look = original.GetComponent<MeshRenderer>()) {
              mr->Tint = look->Tint;
              mr->Texture = look->Texture;
              mr->CastShadows = look->CastShadows;
            }
          },
  });
  return true;
}();
}  // namespace

const Mesh* MeshRenderer::GetMesh() {
  if (Shape != MeshShape::Custom && (!_mesh || _builtShape != Shape || _builtSize != Size || _builtAxis != Axis)) {
    switch (Shape) {
      case MeshShape::Box: _mesh = Mesh::Box(Size); break;
      case MeshShape::Sphere: _mesh = Mesh::Sphere(Size.x * 0.5f); break;
      case MeshShape::Cylinder: {
        auto m = Mesh::Cylinder(Size.x * 0.5f, Size.y);
        // The cylinder is made along Y and turned while still mutable: Size.x 2, Size.y 5 and Axis
        // X give radius 1 and length 5 along axis 0.
        if (Axis != MeshAxis::Y) m->TurnYAxisTo(Axis == MeshAxis::X ? 0 : 2);
        _mesh = std::move(m);
        break;
      }
      case MeshShape::Wedge: _mesh = Mesh::Wedge(Size); break;
      case MeshShape::Custom: break;
    }
    _builtShape = Shape;
    _builtSize = Size;
    _builtAxis = Axis;
  }
  return _mesh.get();
}

}  // namespace platform
