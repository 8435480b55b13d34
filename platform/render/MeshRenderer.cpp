#include "platform/render/MeshRenderer.h"

namespace platform {

POISE_COMPONENT(MeshRenderer);

const Mesh* MeshRenderer::GetMesh() {
  if (Shape != MeshShape::Custom && (!_mesh || _builtShape != Shape || _builtSize != Size)) {
    switch (Shape) {
      case MeshShape::Box: _mesh = Mesh::Box(Size); break;
      case MeshShape::Sphere: _mesh = Mesh::Sphere(Size.x * 0.5f); break;
      case MeshShape::Cylinder: _mesh = Mesh::Cylinder(Size.x * 0.5f, Size.y); break;
      case MeshShape::Custom: break;
    }
    _builtShape = Shape;
    _builtSize = Size;
  }
  return _mesh.get();
}

}  // namespace platform
