#pragma once
// What the renderer draws for an object: a mesh (built from Shape and Size unless a mesh
// was given directly, as for fracture fragments), lit, in a colour or with a picture.
#include <memory>

#include "platform/geometry/Mesh.h"
#include "platform/math/Color.h"
#include "platform/render/Picture.h"
#include "platform/resources/Fields.h"
#include "platform/scene/Component.h"

namespace platform {

enum class MeshShape { Box, Sphere, Cylinder, Custom };

inline const EnumNameList& EnumNames(MeshShape) {
  static const EnumNameList names{{"Box", 0}, {"Sphere", 1}, {"Cylinder", 2}, {"Custom", 3}};
  return names;
}

class MeshRenderer : public Component {
 public:
  MeshShape Shape = MeshShape::Box;
  Vec3 Size{1, 1, 1};  // box extents; sphere and cylinder take x as diameter, y as height
  platform::Color Tint = platform::Color::White();
  std::shared_ptr<Picture> Texture;
  bool CastShadows = true;

  static void Describe(Fields<MeshRenderer>& f) {
    f.Field("Shape", &MeshRenderer::Shape)
        .Field("Size", &MeshRenderer::Size)
        .Field("Color", &MeshRenderer::Tint)
        .Field("Texture", &MeshRenderer::Texture)
        .Field("CastShadows", &MeshRenderer::CastShadows);
  }

  // The mesh to draw, built on first use from Shape and Size.
  const Mesh* GetMesh();
  // The same, shared, so a renderer can tell when the mesh it uploaded has gone.
  std::shared_ptr<const Mesh> SharedMesh() {
    GetMesh();
    return _mesh;
  }
  void SetMesh(std::shared_ptr<const Mesh> mesh) {
    _mesh = std::move(mesh);
    Shape = MeshShape::Custom;
  }

 private:
  std::shared_ptr<const Mesh> _mesh;
  MeshShape _builtShape = MeshShape::Custom;
  Vec3 _builtSize{};
};

}  // namespace platform
