#pragma once
// Creates scene objects from templates with one placement rule: position and scale are
// local to the parent, the rotation is absolute. Every failure is one error line.
#include <memory>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/math/Quat.h"
#include "platform/resources/Resources.h"
#include "platform/resources/Template.h"
#include "platform/scene/Component.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace Quarvendo::Util {

// An object template: an authored description loaded by path, or a live object to copy.
class ObjectTemplate {
 public:
  ObjectTemplate() = default;
  ObjectTemplate(std::shared_ptr<const platform::Template> t) : _asset(std::move(t)) {}  // NOLINT
  ObjectTemplate(std::shared_ptr<platform::Template> t) : _asset(std::move(t)) {}        // NOLINT
  ObjectTemplate(platform::SceneObject* live) : _live(live) {}                           // NOLINT
  ObjectTemplate(const platform::Ref<platform::SceneObject>& live) : _live(live) {}      // NOLINT
  bool Empty() const { return !_asset && !_live; }
  const platform::Template* Asset() const { return _asset.get(); }
  platform::SceneObject* Live() const { return _live.Get(); }

 private:
  std::shared_ptr<const platform::Template> _asset;
  platform::Ref<platform::SceneObject> _live;
};

class ObjectUtil {
 public:
  static platform::SceneObject* Instantiate(const ObjectTemplate& tmpl, platform::SceneNode* parent) {
    return Instantiate(tmpl, parent, platform::Vec3::Zero());
  }
  static platform::SceneObject* Instantiate(const ObjectTemplate& tmpl, platform::SceneNode* parent,
                                            platform::Vec3 pos) {
    return Instantiate(tmpl, parent, pos, platform::Vec3::One());
  }
  static platform::SceneObject* Instantiate(const ObjectTemplate& tmpl, platform::SceneNode* parent,
                                            platform::Vec3 pos, platform::Vec3 scale) {
    return Instantiate(tmpl, parent, pos, scale, platform::Quat::Identity());
  }
  static platform::SceneObject* Instantiate(const ObjectTemplate& tmpl, platform::SceneNode* parent,
                                            platform::Vec3 pos, platform::Vec3 scale, platform::Quat rot);

  // The component of type T on the new object itself (children are not searched).
  template <typename T>
  static T* Instantiate(const ObjectTemplate& tmpl, platform::SceneNode* parent) {
    return Instantiate<T>(tmpl, parent, platform::Vec3::Zero());
  }
  template <typename T>
  static T* Instantiate(const ObjectTemplate& tmpl, platform::SceneNode* parent, platform::Vec3 pos) {
    return Instantiate<T>(tmpl, parent, pos, platform::Vec3::One());
  }
  template <typename T>
  static T* Instantiate(const ObjectTemplate& tmpl, platform::SceneNode* parent, platform::Vec3 pos,
                        platform::Vec3 scale) {
    return Instantiate<T>(tmpl, parent, pos, scale, platform::Quat::Identity());
  }
  template <typename T>
  static T* Instantiate(const ObjectTemplate& tmpl, platform::SceneNode* parent, platform::Vec3 pos,
                        platform::Vec3 scale, platform::Quat rot) {
    platform::SceneObject* obj = Instantiate(tmpl, parent, pos, scale, rot);
    if (!obj) {
      platform::Log::Error(fmt::format("[ObjectUtil.Instantiate] 오브젝트 생성에 실패했습니다. type: {}",
                                       platform::TypeName<T>()));
      return nullptr;
    }
    T* c = obj->GetComponent<T>();
    if (!c) {
      platform::Log::Error(fmt::format("[ObjectUtil.Instantiate] 해당 컴포넌트를 찾을 수 없습니다. type: {}",
                                       platform::TypeName<T>()));
      return nullptr;
    }
    return c;
  }

  // Component templates: the component's scene object is copied. An empty component
  // template goes down the same path as an empty object template.
  template <typename T, typename C,
            typename = std::enable_if_t<std::is_base_of_v<platform::Component, C>>>
  static T* Instantiate(C* componentTemplate, platform::SceneNode* parent, platform::Vec3 pos = platform::Vec3::Zero(),
                        platform::Vec3 scale = platform::Vec3::One(), platform::Quat rot = platform::Quat::Identity()) {
    ObjectTemplate t = componentTemplate ? ObjectTemplate(&componentTemplate->GetObject()) : ObjectTemplate();
    return Instantiate<T>(t, parent, pos, scale, rot);
  }

  // Loads the object template at `path`; nothing (and no log line) when there is none.
  template <typename T>
  static T* LoadAndInstantiate(const std::string& path, platform::SceneNode* parent,
                               platform::Vec3 pos = platform::Vec3::Zero(), platform::Vec3 scale = platform::Vec3::One(),
                               platform::Quat rot = platform::Quat::Identity()) {
    auto tmpl = platform::Resources::TryLoad<platform::Template>(path);
    if (!tmpl) return nullptr;
    return Instantiate<T>(ObjectTemplate(tmpl), parent, pos, scale, rot);
  }

  // A new object named `name` in `scene`, carrying a new component T; null, with the
  // matching error line and no object left behind, when either cannot be made. For the
  // scene's controllers whose step is a component on an object of that scene.
  template <typename T>
  static T* CreateWithComponent(platform::Scene& scene, const char* name, std::string_view objectError,
                                std::string_view componentError) {
    platform::SceneObject* object = scene.CreateObject(name);
    if (!object) {
      platform::Log::Error(objectError);
      return nullptr;
    }
    T* component = object->AddComponent<T>();
    if (!component) {
      platform::Log::Error(componentError);
      scene.Destroy(object);
    }
    return component;
  }

  // Sets the layer of `go` and of its whole subtree, parents before children.
  static void ChangeLayerWithAllChilds(platform::SceneObject* go, int layer);
};

}  // namespace Quarvendo::Util
