#pragma once
// Plain authored records as fields: a struct that is neither a component nor a settings
// asset and describes its fields with a static Describe is authored as a JSON object of
// those fields, saved the same way, and copied field by field into a clone (so references
// inside it point into the copy). Include this header before the Describe that lists a
// record, or a list of records.
#include <type_traits>

#include "platform/resources/Fields.h"
#include "platform/resources/ObjectBuilder.h"

namespace platform {

template <typename R>
concept DescribedRecord = std::is_class_v<R> && std::is_default_constructible_v<R> &&
                          !std::is_base_of_v<Object, R> && !std::is_base_of_v<SettingsAsset, R> &&
                          requires(Fields<R>& f) { R::Describe(f); };

template <DescribedRecord R>
struct FieldTraits<R, void> {
  static constexpr bool kSupported = true;
  static constexpr FieldKind kKind = FieldKind::Other;
  static std::string Name() { return TypeOf<R>().shortName; }
  static void Load(R& out, const nlohmann::json& v, LoadContext& ctx, const std::string& path) {
    LoadFields(TypeOf<R>(), &out, v, ctx, path);
  }
  static void Save(const R& r, nlohmann::json& out) {
    detail::SetJsonObject(out);
    for (const FieldInfo& f : TypeOf<R>().fields)
      if (f.save && !f.isStatic) f.save.Into(&r, detail::JsonMember(out, f.name));
  }
  static void Copy(R& dst, const R& src, const CloneMap& map) {
    for (const FieldInfo& f : TypeOf<R>().fields)
      if (f.copy) f.copy(&dst, &src, map);
  }
};

}  // namespace platform
