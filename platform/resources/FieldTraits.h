#pragma once
// How each field type is read from JSON, written back and copied into a clone.
// Enumerations take names or numbers of their own: give an enumeration its names with a
// function found by argument-dependent lookup:
//   inline const platform::EnumNameList& EnumNames(EMood) {
//     static const platform::EnumNameList names{{"Calm", 0}, {"Angry", 1}};
//     return names;
//   }
//
// This header sees the JSON type only as declared (json_fwd.hpp): every touch of a JSON
// value goes through the out-of-line helpers below, so a component that describes its
// fields never pulls the whole JSON library into its translation unit. Code that builds or
// reads JSON itself includes <nlohmann/json.hpp> (or platform/resources/Json.h).
//
// A trait for a new field type M provides:
//   static constexpr bool kSupported = true;  static constexpr FieldKind kKind = ...;
//   static std::string Name();
//   static void Load(M& out, const nlohmann::json& v, LoadContext& ctx, const std::string& path);
//   static void Save(const M& v, nlohmann::json& out);
//   static void Copy(M& dst, const M& src, const CloneMap& map);
#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json_fwd.hpp>

#include "platform/math/Color.h"
#include "platform/math/Curve.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"
#include "platform/resources/LoadContext.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

namespace platform {

enum class FieldKind { Bool, Int, Enum, Float, Double, String, Other };

using EnumNameList = std::vector<std::pair<std::string, int>>;

// Parses an enumeration value given by name or by number (any number); false when neither
// fits. Loading content goes further and refuses numbers the enumeration does not list.
bool ParseEnumText(const EnumNameList& names, const std::string& text, int& out);
const char* JsonTypeName(const nlohmann::json& v);

// Assets loaded by resource path (defined in Resources.cpp).
std::shared_ptr<void> LoadAssetForField(std::type_index type, const std::string& path, LoadContext& ctx,
                                        const std::string& field);
std::string AssetPathOf(const void* asset);

template <typename M, typename = void>
struct FieldTraits {
  static constexpr bool kSupported = false;
  static constexpr FieldKind kKind = FieldKind::Other;
};

namespace detail {
// Out of line (FieldTraits.cpp), so that the templates below need no complete JSON type.
void WrongType(LoadContext& ctx, const std::string& path, const char* expected, const nlohmann::json& v);
bool JsonIsNull(const nlohmann::json& v);
// The elements of an array; false (nothing read) for any other value.
bool JsonArraySize(const nlohmann::json& v, size_t& size);
const nlohmann::json& JsonElement(const nlohmann::json& array, size_t index);
bool JsonText(const nlohmann::json& v, std::string& out);
void SetJsonNull(nlohmann::json& out);
void SetJsonText(nlohmann::json& out, const std::string& text);
void SetJsonArray(nlohmann::json& out);
void SetJsonObject(nlohmann::json& out);
// The member of an object by key, made (null) when missing.
nlohmann::json& JsonMember(nlohmann::json& object, const std::string& key);
// Appends a null element to an array and returns it.
nlohmann::json& AppendJson(nlohmann::json& array);
// Reads a number that fits a float (or a 32-bit integer); reports the value and why not.
bool LoadFloat(const nlohmann::json& v, float& out, LoadContext& ctx, const std::string& path);
bool LoadInt32(const nlohmann::json& v, int& out, LoadContext& ctx, const std::string& path);
// An enumeration value by one of its names or one of its numbers, as a number or as text.
bool LoadEnum(const EnumNameList& names, const std::string& typeName, const nlohmann::json& v, int& out,
              LoadContext& ctx, const std::string& path);
void SaveEnum(const EnumNameList& names, int value, nlohmann::json& out);

template <typename M>
struct PlainCopy {
  static void Copy(M& dst, const M& src, const CloneMap&) { dst = src; }
};
template <typename E>
concept HasEnumNames = requires(E e) {
  { EnumNames(e) } -> std::convertible_to<const EnumNameList&>;
};
}  // namespace detail

// The simple kinds and the engine's value types, defined in FieldTraits.cpp.
#define POISE_VALUE_FIELD_TRAITS(M, KIND, NAME)                                                  \
  template <>                                                                                    \
  struct FieldTraits<M> : detail::PlainCopy<M> {                                                 \
    static constexpr bool kSupported = true;                                                     \
    static constexpr FieldKind kKind = KIND;                                                     \
    static std::string Name() { return NAME; }                                                   \
    static void Load(M& out, const nlohmann::json& v, LoadContext& ctx, const std::string& path); \
    static void Save(const M& v, nlohmann::json& out);                                           \
  }
POISE_VALUE_FIELD_TRAITS(bool, FieldKind::Bool, "bool");
POISE_VALUE_FIELD_TRAITS(int, FieldKind::Int, "int");
POISE_VALUE_FIELD_TRAITS(float, FieldKind::Float, "float");
POISE_VALUE_FIELD_TRAITS(double, FieldKind::Double, "double");
// A string field also takes null, as the empty text.
POISE_VALUE_FIELD_TRAITS(std::string, FieldKind::String, "string");
POISE_VALUE_FIELD_TRAITS(Vec2, FieldKind::Other, "Vec2");
POISE_VALUE_FIELD_TRAITS(Vec3, FieldKind::Other, "Vec3");
// Rotations are authored as Euler degrees [x, y, z].
POISE_VALUE_FIELD_TRAITS(Quat, FieldKind::Other, "Quat");
// "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] in [0, 1].
POISE_VALUE_FIELD_TRAITS(Color, FieldKind::Other, "Color");
// Curves: [{"time": t, "value": v, "in": tangent, "out": tangent}, ...].
POISE_VALUE_FIELD_TRAITS(Curve, FieldKind::Other, "Curve");
#undef POISE_VALUE_FIELD_TRAITS

bool ParseColorText(const std::string& text, Color& out);

template <typename E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> : detail::PlainCopy<E> {
  static_assert(detail::HasEnumNames<E>, "give this enumeration an EnumNames function");
  static constexpr bool kSupported = true;
  static constexpr FieldKind kKind = FieldKind::Enum;
  static std::string Name() { return std::string(TypeName<E>()); }
  static void Load(E& out, const nlohmann::json& v, LoadContext& ctx, const std::string& path) {
    int value = 0;
    if (detail::LoadEnum(EnumNames(E{}), Name(), v, value, ctx, path)) out = static_cast<E>(value);
  }
  static void Save(const E& v, nlohmann::json& out) { detail::SaveEnum(EnumNames(E{}), static_cast<int>(v), out); }
};

template <typename E>
struct FieldTraits<std::vector<E>, std::enable_if_t<FieldTraits<E>::kSupported>> {
  static constexpr bool kSupported = true;
  static constexpr FieldKind kKind = FieldKind::Other;
  static std::string Name() { return "list of " + FieldTraits<E>::Name(); }
  static void Load(std::vector<E>& out, const nlohmann::json& v, LoadContext& ctx, const std::string& path) {
    size_t size = 0;
    if (!detail::JsonArraySize(v, size)) {
      detail::WrongType(ctx, path, "an array", v);
      return;
    }
    out.clear();
    // Sized first: deferred references keep the address of their element.
    out.resize(size);
    for (size_t i = 0; i < size; ++i)
      FieldTraits<E>::Load(out[i], detail::JsonElement(v, i), ctx, fmt::format("{}[{}]", path, i));
  }
  static void Save(const std::vector<E>& list, nlohmann::json& out) {
    detail::SetJsonArray(out);
    for (const E& e : list) FieldTraits<E>::Save(e, detail::AppendJson(out));
  }
  static void Copy(std::vector<E>& dst, const std::vector<E>& src, const CloneMap& map) {
    dst.clear();
    dst.resize(src.size());
    for (size_t i = 0; i < src.size(); ++i) FieldTraits<E>::Copy(dst[i], src[i], map);
  }
};

// References to objects or components, authored as the id of an object in the same file.
// A component reference takes the first component of that type on the object.
template <typename T>
struct FieldTraits<Ref<T>> {
  static constexpr bool kSupported = true;
  static constexpr FieldKind kKind = FieldKind::Other;
  static std::string Name() { return "reference to " + std::string(TypeName<T>()); }
  static void Load(Ref<T>& out, const nlohmann::json& v, LoadContext& ctx, const std::string& path) {
    if (detail::JsonIsNull(v)) {
      out.Reset();
      return;
    }
    std::string id;
    if (!detail::JsonText(v, id)) {
      detail::WrongType(ctx, path, "an object id", v);
      return;
    }
    Ref<T>* slot = &out;
    LoadContext* c = &ctx;
    ctx.Defer(path, id, [slot, c, path, id](SceneObject* o) {
      if constexpr (std::is_same_v<T, SceneObject>) {
        *slot = o;
      } else {
        T* t = o->GetComponent<T>();
        if (!t) c->Error(path, fmt::format("object \"{}\" has no {}", id, TypeName<T>()));
        *slot = t;
      }
    });
  }
  static void Save(const Ref<T>& r, nlohmann::json& out) {
    if (!r) detail::SetJsonNull(out);
    else if constexpr (std::is_same_v<T, SceneObject>) detail::SetJsonText(out, r->Name());
    else detail::SetJsonText(out, r->GetObject().Name());
  }
  static void Copy(Ref<T>& dst, const Ref<T>& src, const CloneMap& map) { dst = map.Remap(src.Get()); }
};

// What an asset field holds when its path does not load: nothing, unless a type stands in
// something visible (pictures show a placeholder).
template <typename A>
struct AssetFieldFallback {
  static std::shared_ptr<A> Get() { return nullptr; }
};

// Assets (templates, pictures, settings) authored as a resource path and shared.
template <typename A>
struct FieldTraits<std::shared_ptr<A>> {
  static constexpr bool kSupported = true;
  static constexpr FieldKind kKind = FieldKind::Other;
  static std::string Name() { return std::string(TypeName<A>()); }
  static void Load(std::shared_ptr<A>& out, const nlohmann::json& v, LoadContext& ctx, const std::string& path) {
    if (detail::JsonIsNull(v)) {
      out.reset();
      return;
    }
    std::string assetPath;
    if (!detail::JsonText(v, assetPath)) {
      detail::WrongType(ctx, path, "a resource path", v);
      return;
    }
    out = std::static_pointer_cast<A>(LoadAssetForField(typeid(A), assetPath, ctx, path));
    if (!out) out = AssetFieldFallback<A>::Get();
  }
  // A stand-in (never loaded from a path) saves as null.
  static void Save(const std::shared_ptr<A>& a, nlohmann::json& out) {
    std::string assetPath = a ? AssetPathOf(a.get()) : std::string();
    if (assetPath.empty()) detail::SetJsonNull(out);
    else detail::SetJsonText(out, assetPath);
  }
  static void Copy(std::shared_ptr<A>& dst, const std::shared_ptr<A>& src, const CloneMap&) { dst = src; }
};

}  // namespace platform
