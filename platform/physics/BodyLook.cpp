/*
 * Forwards questions about an object's look to one shared set of hooks, which Install replaces
 * whole; an empty hook yields null or does nothing.
 */
#include "platform/physics/BodyLook.h"

namespace platform {

BodyLookHooks& BodyLook::Hooks() {
  // Built on first use, so Install does not depend on static initialisation order.
  static BodyLookHooks hooks;
  return hooks;
}

void BodyLook::Install(BodyLookHooks hooks) { Hooks() = std::move(hooks); }

const std::vector<Vec3>* BodyLook::MeshPoints(SceneObject& object) {
  return Hooks().meshPoints ? Hooks().meshPoints(object) : nullptr;
}

void BodyLook::Hide(SceneObject& original) {
  if (Hooks().hide) Hooks().hide(original);
}

void BodyLook::DressFragment(SceneObject& original, SceneObject& fragment, std::shared_ptr<const Mesh> mesh) {
  if (Hooks().dressFragment) Hooks().dressFragment(original, fragment, std::move(mesh));
}

}  // namespace platform
