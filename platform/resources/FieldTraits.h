#pragma once
// How each field type is read from JSON, written back and copied into a clone.
// Enumerations take names or numbers: give an enumeration its names with a function
// found by argument-dependent lookup:
//   inline const platform::EnumNameList& EnumNames(EMood) {
//     static const platform::EnumNameList names{{"Calm", 0}, {"Angry", 1}};
//     return names;
//   }
#include <cmath>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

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

// Parses an enumeration value given by name or by number; false when neither fits.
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
inline void WrongType(LoadContext& ctx, const std::string& path, const char* expected, const nlohmann::json& v) {
  ctx.Error(path, fmt::format("expected {}, found {}", expected, JsonTypeName(v)));
}
template <typename M>
struct PlainCopy {
  static void Copy(M& dst, const M& src, const CloneMap&) { dst = src; }
};
template <typename E>
concept HasEnumNames = requires(E e) {
  { EnumNames(e) } -> std::convertible_to<const EnumNameList&>;
};
inline bool ReadFloats(const nlohmann::json& v, float* out, size_t n) {
  if (!v.is_array() || v.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!v[i].is_number()) return false;
    out[i] = v[i].get<float>();
    if (!std::isfinite(out[i])) return false;
  }
  return true;
}
}  // namespace detail

template <>
struct FieldTraits<bool> : detail::PlainCopy<bool> {
  static constexpr bool kSupported = true;
  static constexpr FieldKind kKind = FieldKind::Bool;
  static std::string Name() { return "bool"; }
  static void Load(bool& out, const nlohmann::json& v, LoadContext& ctx, const std::string& path) {
    if (v.is_boolean()) out = v.get<bool>();
    else detail::WrongType(ctx, path, "a boolean", v);
  }
  static nlohmann::json Save(const bool& v) { return v; }
};

template <>
struct FieldTraits<int> : detail::PlainCopy<int> {
  static constexpr bool kSupported = true;
  static constexpr FieldKind kKind = FieldKind::Int;
  static std::string Name() { return "int"; }
  static void Load(int& out, const nlohmann::json& v, LoadContext& ctx, const std::string& path) {
    if (v.is_number_integer() && v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX) out = v.get<int>();
    else detail::WrongType(ctx, path, "a 32-bit integer", v);
  }
  static nlohmann::json Save(const int& v) { return v; }
};

template <typename F>
struct FloatTraits : detail::PlainCopy<F> {
  static constexpr bool kSupported = true;
  static void Load(F& out, const nlohmann::json& v, LoadContext& ctx, const std::string& path) {
    if (v.is_number() && std::isfinite(v.get<double>())) out = v.get<F>();
    else detail::WrongType(ctx, path, "a finite number", v);
  }
  static nlohmann::json Save(const F& v) { return v; }
};
template <>
struct FieldTraits<float> : FloatTraits<float> {
  static constexpr FieldKind kKind = FieldKind::Float;
  static std::string Name() { return "float"; }
};
template <>
struct FieldTraits<double> : FloatTraits<double> {
  static constexpr FieldKind kKind = FieldKind::Double;
  static std::string Name() { return "double"; }
};

template <>
struct FieldTraits<std::string> : detail::PlainCopy<std::string> {
  static constexpr bool kSupported = true;
  static constexpr FieldKind kKind = FieldKind::String;
  static std::string Name() { return "string"; }
  static void Load(std::string& out, const nlohmann::json& v, LoadContext& ctx, const std::string& path) {
    if (v.is_string()) out = v.get<std::string>();
    else if (v.is_null()) out.clear();
    else detail::WrongType(ctx, path, "a string", v);
  }
  static nlohmann::json Save(const std::string& v) { return v; }
};

template <typename E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> : detail::PlainCopy<E> {
  static_assert(detail::HasEnumNames<E>, "give this enumeration an EnumNames function");
  static constexpr bool kSupported = true;
  static constexpr FieldKind kKind = FieldKind::Enum;
  static std::string Name() { return std::string(TypeName<E>()); }
  static void Load(E& out, const nlohmann::json& v, LoadContext& ctx, const std::string& path) {
    int value = 0;
    if (v.is_number_integer()) {
      out = static_cast<E>(v.get<int>());
    } else if (v.is_string() && ParseEnumText(EnumNames(E{}), v.get<std::string>(), value)) {
      out = static_cast<E>(value);
    } else if (v.is_string()) {
      ctx.Error(path, fmt::format("\"{}\" is not a value of {}", v.get<std::string>(), Name()));
    } else {
      detail::WrongType(ctx, path, "an enumeration name or number", v);
    }
  }
  static nlohmann::json Save(const E& v) {
    for (auto& [name, value] : EnumNames(E{}))
      if (value == static_cast<int>(v)) return name;
    return static_cast<int>(v);
  }
};

template <>
struct FieldTraits<Vec2> : detail::PlainCopy<Vec2> {
  static constexpr bool kSupported = true;
  static constexpr FieldKind kKind = FieldKind::Other;
  static std::string Name() { return "Vec2"; }
  static void Load(Vec2& out, const nlohmann::json& v, LoadContext& ctx, const std::string& path) {
    float f[2];
    if (detail::ReadFloats(v, f, 2)) out = {f[0], f[1]};
    else detail::WrongType(ctx, path, "an array of 2 finite numbers", v);
  }
  static nlohmann::json Save(const Vec2& v) { return {v.x, v.y}; }
};

template <>
struct FieldTraits<Vec3> : detail::PlainCopy<Vec3> {
  static constexpr bool kSupported = true;
  static constexpr FieldKind kKind = FieldKind::Other;
  static std::string Name() { return "Vec3"; }
  static void Load(Vec3& out, const nlohmann::json& v, LoadContext& ctx, const std::string& path) {
    float f[3];
    if (detail::ReadFloats(v, f, 3)) out = {f[0], f[1], f[2]};
    else detail::WrongType(ctx, path, "an array of 3 finite numbers", v);
  }
  static nlohmann::json Save(const Vec3& v) { return {v.x, v.y, v.z}; }
};

// Rotations are authored as Euler degrees [x, y, z].
template <>
struct FieldTraits<Quat> : detail::PlainCopy<Quat> {
  static constexpr bool kSupported = true;
  static constexpr FieldKind kKind = FieldKind::Other;
  static std::string Name() { return "Quat"; }
  static void Load(Quat& out, const nlohmann::json& v, LoadContext& ctx, const std::string& path) {
    float f[3];
    if (detail::ReadFloats(v, f, 3)) out = Quat::FromEuler(f[0], f[1], f[2]);
    else detail::WrongType(ctx, path, "Euler degrees [x, y, z]", v);
  }
  static nlohmann::json Save(const Quat& q) {
    Vec3 e = q.Euler();
    return {e.x, e.y, e.z};
  }
};

// "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] in [0, 1].
bool ParseColorText(const std::string& text, Color& out);
template <>
struct FieldTraits<Color> : detail::PlainCopy<Color> {
  static constexpr bool kSupported = true;
  static constexpr FieldKind kKind = FieldKind::Other;
  static std::string Name() { return "Color"; }
  static void Load(Color& out, const nlohmann::json& v, LoadContext& ctx, const std::string& path) {
    float f[4] = {1, 1, 1, 1};
    if (v.is_string() && ParseColorText(v.get<std::string>(), out)) return;
    if (detail::ReadFloats(v, f, 4) || detail::ReadFloats(v, f, 3)) {
      out = {f[0], f[1], f[2], v.size() == 4 ? f[3] : 1.0f};
      return;
    }
    detail::WrongType(ctx, path, "a colour \"#RRGGBB\" or [r, g, b, a]", v);
  }
  static nlohmann::json Save(const Color& c) { return {c.r, c.g, c.b, c.a}; }
};

// Curves: [{"time": t, "value": v, "in": tangent, "out": tangent}, ...].
template <>
struct FieldTraits<Curve> : detail::PlainCopy<Curve> {
  static constexpr bool kSupported = true;
  static constexpr FieldKind kKind = FieldKind::Other;
  static std::string Name() { return "Curve"; }
  static void Load(Curve& out, const nlohmann::json& v, LoadContext& ctx, const std::string& path);
  static nlohmann::json Save(const Curve& c);
};

template <typename E>
struct FieldTraits<std::vector<E>, std::enable_if_t<FieldTraits<E>::kSupported>> {
  static constexpr bool kSupported = true;
  static constexpr FieldKind kKind = FieldKind::Other;
  static std::string Name() { return "list of " + FieldTraits<E>::Name(); }
  static void Load(std::vector<E>& out, const nlohmann::json& v, LoadContext& ctx, const std::string& path) {
    if (!v.is_array()) {
      detail::WrongType(ctx, path, "an array", v);
      return;
    }
    out.clear();
    // Sized first: deferred references keep the address of their element.
    out.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) FieldTraits<E>::Load(out[i], v[i], ctx, fmt::format("{}[{}]", path, i));
  }
  static nlohmann::json Save(const std::vector<E>& list) {
    nlohmann::json a = nlohmann::json::array();
    for (const E& e : list) a.push_back(FieldTraits<E>::Save(e));
    return a;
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
    if (v.is_null()) {
      out.Reset();
      return;
    }
    if (!v.is_string()) {
      detail::WrongType(ctx, path, "an object id", v);
      return;
    }
    Ref<T>* slot = &out;
    LoadContext* c = &ctx;
    std::string id = v.get<std::string>();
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
  static nlohmann::json Save(const Ref<T>& r) {
    if (!r) return nullptr;
    if constexpr (std::is_same_v<T, SceneObject>) return r->Name();
    else return r->GetObject().Name();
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
    if (v.is_null()) {
      out.reset();
      return;
    }
    if (!v.is_string()) {
      detail::WrongType(ctx, path, "a resource path", v);
      return;
    }
    out = std::static_pointer_cast<A>(LoadAssetForField(typeid(A), v.get<std::string>(), ctx, path));
    if (!out) out = AssetFieldFallback<A>::Get();
  }
  // A stand-in (never loaded from a path) saves as null.
  static nlohmann::json Save(const std::shared_ptr<A>& a) {
    std::string path = a ? AssetPathOf(a.get()) : std::string();
    if (path.empty()) return nullptr;
    return path;
  }
  static void Copy(std::shared_ptr<A>& dst, const std::shared_ptr<A>& src, const CloneMap&) { dst = src; }
};

}  // namespace platform
