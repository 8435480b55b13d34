/*
 * Copies a template into the engine's active scene and places the copy, or sets one layer across a
 * whole subtree.
 */
#include "util/ObjectUtil.h"

#include "platform/app/Engine.h"
#include "platform/resources/ObjectBuilder.h"

namespace Quarvendo::Util {

platform::SceneObject* ObjectUtil::Instantiate(const ObjectTemplate& tmpl, platform::SceneNode* parent,
                                               platform::Vec3 pos, platform::Vec3 scale, platform::Quat rot) {
  // Past this check Asset() or Live() is non-null, which the dereference below relies on.
  if (tmpl.Empty() || (!tmpl.Asset() && !tmpl.Live())) {
    platform::Log::Error("[ObjectUtil.Instantiate] 템플릿을 찾을 수 없습니다.");
    return nullptr;
  }
  platform::SceneObject* copy = nullptr;
  // With no current engine there is no scene to copy into, so `copy` stays null and the second
  // error is logged.
  if (platform::Engine* engine = platform::Engine::Current()) {
    platform::Scene& scene = engine->ActiveScene();
    copy = tmpl.Asset() ? platform::Instantiate(*tmpl.Asset(), scene) : platform::Clone(*tmpl.Live(), scene);
  }
  if (!copy) {
    platform::Log::Error("[ObjectUtil.Instantiate] 오브젝트 생성에 실패했습니다.");
    return nullptr;
  }
  // The parent comes first because the position and scale set next are relative to it.
  if (parent) copy->Node().SetParent(parent, true);
  copy->Node().SetLocalPosition(pos);
  copy->Node().SetLocalScale(scale);
  copy->Node().SetRotation(rot);
  return copy;
}

void ObjectUtil::ChangeLayerWithAllChilds(platform::SceneObject* go, int layer) {
  // Only the outermost call can meet null; the recursion passes addresses of existing objects.
  if (!go) return;
  go->SetLayer(layer);
  for (platform::SceneNode* child : go->Node().Children()) ChangeLayerWithAllChilds(&child->Object(), layer);
}

}  // namespace Quarvendo::Util
