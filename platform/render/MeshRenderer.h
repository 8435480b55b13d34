#pragma once
// What the renderer draws for an object: a mesh (built from Shape and Size unless a mesh
// was given directly, as for fracture fragments), lit, in a colour or with a picture.
// A ConvexHullCollider without points on the same object takes its hull from this mesh, so
// a cylinder or a wedge gets a collider of its own shape.
#include <memory>

#include "platform/geometry/Mesh.h"
#include "platform/math/Color.h"
#include "platform/render/Picture.h"
#include "platform/resources/Fields.h"
#include "platform/scene/Component.h"

namespace platform {

enum class MeshShape { Box, Sphere, Cylinder, Custom, Wedge };

inline const EnumNameList& EnumNames(MeshShape) {
  static const EnumNameList names{{"Box", 0}, {"Sphere", 1}, {"Cylinder", 2}, {"Custom", 3}, {"Wedge", 4}};
  return names;
}

enum class MeshAxis { X, Y, Z };

inline const EnumNameList& EnumNames(MeshAxis) {
  static const EnumNameList names{{"X", 0}, {"Y", 1}, {"Z", 2}};
  return names;
}

class MeshRenderer : public Component {
 public:
  MeshShape Shape = MeshShape::Box;
  // Box and wedge extents; sphere and cylinder take x as the diameter, and a cylinder y as
  // its length along Axis. A wedge is a triangular prism: its base Size.x wide at the
  // bottom, its apex at the top centre Size.y above, extruded Size.z along Z.
  Vec3 Size{1, 1, 1};
  MeshAxis Axis = MeshAxis::Y;  // of a cylinder
  platform::Color Tint = platform::Color::White();
  std::shared_ptr<Picture> Texture;
  bool CastShadows = true;

  static void Describe(Fields<MeshRenderer>& f) {
    f.Field("Shape", &MeshRenderer::Shape)
        .Field("Size", &MeshRenderer::Size)
        .Field("Axis", &MeshRenderer::Axis)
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
  MeshAxis _builtAxis = MeshAxis::Y;
};

}  // namespace platform
