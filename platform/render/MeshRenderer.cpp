#include "platform/render/MeshRenderer.h"

namespace platform {

POISE_COMPONENT(MeshRenderer);

const Mesh* MeshRenderer::GetMesh() {
  if (Shape != MeshShape::Custom && (!_mesh || _builtShape != Shape || _builtSize != Size || _builtAxis != Axis)) {
    switch (Shape) {
      case MeshShape::Box: _mesh = Mesh::Box(Size); break;
      case MeshShape::Sphere: _mesh = Mesh::Sphere(Size.x * 0.5f); break;
      case MeshShape::Cylinder: {
        auto m = Mesh::Cylinder(Size.x * 0.5f, Size.y);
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
