#pragma once
// What physics needs to know of how an object looks, without knowing the renderer: the
// render room installs these hooks (MeshRenderer.cpp), so physics never names a render
// header. Without them (an engine built without a renderer) hulls need points of their own
// and fragments are not drawn.
#include <functional>
#include <memory>
#include <vector>

#include "platform/geometry/Mesh.h"
#include "platform/math/Vec.h"

namespace platform {

class SceneObject;

struct BodyLookHooks {
  // The vertices of the mesh drawn for the object, or null when it draws none.
  std::function<const std::vector<Vec3>*(SceneObject& object)> meshPoints;
  // The original's look goes once its fragments stand in for it.
  std::function<void(SceneObject& original)> hide;
  // Draws the fragment with its own mesh in the look of the original (colour, picture,
  // shadows); called after hide.
  std::function<void(SceneObject& original, SceneObject& fragment, std::shared_ptr<const Mesh> mesh)> dressFragment;
};

class BodyLook {
 public:
  static void Install(BodyLookHooks hooks);
  static const std::vector<Vec3>* MeshPoints(SceneObject& object);
  static void Hide(SceneObject& original);
  static void DressFragment(SceneObject& original, SceneObject& fragment, std::shared_ptr<const Mesh> mesh);

 private:
  static BodyLookHooks& Hooks();
};

}  // namespace platform
