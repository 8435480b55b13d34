#pragma once
// Field descriptions: each component, settings asset or plain record type lists its
// authored fields once, in declaration order:
//
//   class Spinner : public platform::Component {
//    public:
//     float Speed = 90;
//     static void Describe(platform::Fields<Spinner>& f) {
//       f.Field("Speed", &Spinner::Speed);
//       f.Private("_target", &Spinner::_target);
//     }
//    private:
//     platform::Ref<platform::SceneObject> _target;
//   };
//   POISE_COMPONENT(Spinner);
//
// That one description serves loading from JSON (with a clear error per bad field),
// cloning (references into the cloned tree point into the copy), validation, dumps and
// the utilities that walk public fields.
//
// Describing fields needs only the JSON type's forward declaration (see FieldTraits.h); code
// that reads a saved value (FieldInfo::save) includes <nlohmann/json.hpp> itself.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/resources/FieldTraits.h"
#include "platform/resources/SettingsAsset.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace platform {

using FieldValue = std::variant<std::monostate, bool, int, float, double, std::string>;

// A field's value in its authored JSON form. Callable as save(object) like a function;
// defined out of line so that holding one needs no complete JSON type.
class FieldSaver {
 public:
  using Fn = std::function<void(const void* obj, nlohmann::json& out)>;
  FieldSaver() = default;
  explicit FieldSaver(Fn fn) : _fn(std::move(fn)) {}
  nlohmann::json operator()(const void* obj) const;
  void Into(const void* obj, nlohmann::json& out) const { _fn(obj, out); }
  explicit operator bool() const { return static_cast<bool>(_fn); }

 private:
  Fn _fn;
};

struct FieldInfo {
  std::string name;
  FieldKind kind = FieldKind::Other;
  std::string typeName;
  bool isPublic = true;
  bool isStatic = false;
  const EnumNameList* enumNames = nullptr;  // for FieldKind::Enum
  std::function<void(void* obj, const nlohmann::json& value, LoadContext& ctx, const std::string& path)> load;
  FieldSaver save;
  std::function<void(void* dst, const void* src, const CloneMap& map)> copy;
  // Typed access for the simple kinds (bool, int, enum, float, double, string).
  std::function<FieldValue(const void* obj)> get;
  std::function<void(void* obj, const FieldValue& value)> set;
};

struct TypeInfo {
  std::string name;       // namespace-qualified
  std::string shortName;  // without namespaces
  const std::type_info* cppType = nullptr;
  std::vector<FieldInfo> fields;
  std::function<std::unique_ptr<Component>()> createComponent;  // components only
  std::function<std::shared_ptr<void>()> createAsset;           // settings assets only
  // Content validation of a built component as a whole (references resolved), for the
  // faults no single field shows: components that declare
  //   void CheckContent(platform::LoadContext& ctx) const;
  std::function<void(const Component&, LoadContext&)> checkContent;
  const FieldInfo* FindField(std::string_view field) const;
};

class TypeRegistry {
 public:
  static void Add(std::type_index type, TypeInfo info);
  static const TypeInfo* Find(std::type_index type);
  // By qualified name ("Quarvendo::Core::App") or, when unambiguous, short name ("App").
  static const TypeInfo* FindByName(std::string_view name);
  static std::vector<const TypeInfo*> All();
};

template <typename T>
class Fields {
 public:
  explicit Fields(std::vector<FieldInfo>& out) : _out(out) {}

  // A public authored field.
  template <typename M>
  Fields& Field(const char* name, M T::*member) {
    return Add<M>(name, true, member);
  }
  // A private authored field (loaded and cloned, not listed among public fields).
  template <typename M>
  Fields& Private(const char* name, M T::*member) {
    return Add<M>(name, false, member);
  }
  // A public static field: listed and dumped; never loaded or cloned.
  template <typename M>
  Fields& Static(const char* name, M* variable) {
    FieldInfo f = Basic<M>(name, true);
    f.isStatic = true;
    f.save = FieldSaver([variable](const void*, nlohmann::json& out) { FieldTraits<M>::Save(*variable, out); });
    if constexpr (IsSimpleKind(FieldTraits<M>::kKind)) {
      f.get = [variable](const void*) { return ToValue(*variable); };
      f.set = [variable](void*, const FieldValue& v) { FromValue(*variable, v); };
    }
    _out.push_back(std::move(f));
    return *this;
  }
  // The fields of a described base class, listed first.
  template <typename B>
  Fields& Base() {
    std::vector<FieldInfo> base;
    Fields<B> fb(base);
    B::Describe(fb);
    for (auto& f : base) _out.push_back(std::move(f));
    return *this;
  }

 private:
  static constexpr bool IsSimpleKind(FieldKind k) {
    return k == FieldKind::Bool || k == FieldKind::Int || k == FieldKind::Enum || k == FieldKind::Float ||
           k == FieldKind::Double || k == FieldKind::String;
  }
  template <typename M>
  static FieldValue ToValue(const M& v) {
    if constexpr (std::is_enum_v<M>) return static_cast<int>(v);
    else if constexpr (std::is_same_v<M, std::string>) return v;
    else return v;
  }
  template <typename M>
  static void FromValue(M& out, const FieldValue& v) {
    if constexpr (std::is_enum_v<M>) {
      if (auto* i = std::get_if<int>(&v)) out = static_cast<M>(*i);
    } else {
      if (auto* p = std::get_if<M>(&v)) out = *p;
    }
  }
  template <typename M>
  FieldInfo Basic(const char* name, bool isPublic) {
    static_assert(FieldTraits<M>::kSupported, "this field type has no FieldTraits");
    FieldInfo f;
    f.name = name;
    f.kind = FieldTraits<M>::kKind;
    f.typeName = FieldTraits<M>::Name();
    f.isPublic = isPublic;
    if constexpr (FieldTraits<M>::kKind == FieldKind::Enum) f.enumNames = &EnumNames(M{});
    return f;
  }
  template <typename M>
  Fields& Add(const char* name, bool isPublic, M T::*member) {
    FieldInfo f = Basic<M>(name, isPublic);
    f.load = [member](void* obj, const nlohmann::json& v, LoadContext& ctx, const std::string& path) {
      FieldTraits<M>::Load(static_cast<T*>(obj)->*member, v, ctx, path);
    };
    f.save = FieldSaver([member](const void* obj, nlohmann::json& out) {
      FieldTraits<M>::Save(static_cast<const T*>(obj)->*member, out);
    });
    f.copy = [member](void* dst, const void* src, const CloneMap& map) {
      FieldTraits<M>::Copy(static_cast<T*>(dst)->*member, static_cast<const T*>(src)->*member, map);
    };
    if constexpr (IsSimpleKind(FieldTraits<M>::kKind)) {
      f.get = [member](const void* obj) { return ToValue(static_cast<const T*>(obj)->*member); };
      f.set = [member](void* obj, const FieldValue& v) { FromValue(static_cast<T*>(obj)->*member, v); };
    }
    _out.push_back(std::move(f));
    return *this;
  }

  std::vector<FieldInfo>& _out;
};

// The description of T, built from T::Describe on first use.
template <typename T>
const TypeInfo& TypeOf() {
  static const TypeInfo* info = [] {
    if (const TypeInfo* found = TypeRegistry::Find(typeid(T))) return found;
    TypeInfo t;
    t.name = std::string(TypeName<T>());
    auto colon = t.name.rfind("::");
    t.shortName = colon == std::string::npos ? t.name : t.name.substr(colon + 2);
    t.cppType = &typeid(T);
    Fields<T> f(t.fields);
    T::Describe(f);
    if constexpr (std::is_base_of_v<Component, T> && std::is_default_constructible_v<T>)
      t.createComponent = [] {
        auto c = std::unique_ptr<Component>(new T());
        c->SetFrameSteps(Component::FrameStepsOf<T>());
        return c;
      };
    if constexpr (std::is_base_of_v<SettingsAsset, T> && std::is_default_constructible_v<T>)
      t.createAsset = [] { return std::shared_ptr<void>(std::make_shared<T>()); };
    if constexpr (std::is_base_of_v<Component, T> && requires(const T& c, LoadContext& ctx) { c.CheckContent(ctx); })
      t.checkContent = [](const Component& c, LoadContext& ctx) { static_cast<const T&>(c).CheckContent(ctx); };
    TypeRegistry::Add(typeid(T), std::move(t));
    return TypeRegistry::Find(typeid(T));
  }();
  return *info;
}

// An object seen through its own type's description: for a polymorphic object the
// registered description of its most derived type (found through typeid), otherwise the
// description of T. `address` is what that description's accessors expect; `type` is null
// only when neither the object's own type nor T is described.
struct DescribedObject {
  const TypeInfo* type = nullptr;
  const void* address = nullptr;
};

template <typename T>
DescribedObject DescribeObject(const T& o) {
  constexpr bool kDescribed = requires(Fields<T>& f) { T::Describe(f); };
  static_assert(kDescribed || std::is_polymorphic_v<T>, "this type has no field description");
  if constexpr (std::is_polymorphic_v<T>) {
    if (const TypeInfo* own = TypeRegistry::Find(typeid(o))) return {own, dynamic_cast<const void*>(&o)};
  }
  if constexpr (kDescribed) return {&TypeOf<T>(), &o};
  else return {};
}

}  // namespace platform

#define POISE_REGISTER_TYPE_CAT2(a, b) a##b
#define POISE_REGISTER_TYPE_CAT(a, b) POISE_REGISTER_TYPE_CAT2(a, b)
// Registers a described type so that content can name it.
#define POISE_COMPONENT(T)                                                                      \
  [[maybe_unused]] static const bool POISE_REGISTER_TYPE_CAT(poise_registered_, __COUNTER__) = \
      (::platform::TypeOf<T>(), true)
#define POISE_TYPE(T) POISE_COMPONENT(T)
