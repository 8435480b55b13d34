/*
 * Holds the registry of described types, one entry for each type_index, and looks them up by type
 * or name. Entries are neither replaced nor removed, so the pointers handed out stay valid while
 * the registry lives.
 */
#include "platform/resources/Fields.h"

#include <map>

#include <nlohmann/json.hpp>

namespace platform {

namespace {
struct Registry {
  std::map<std::type_index, std::unique_ptr<TypeInfo>> byType;
};
Registry& Reg() {
  static Registry r;
  return r;
}
}  // namespace

nlohmann::json FieldSaver::operator()(const void* obj) const {
  nlohmann::json out;
  // Without a function the result is JSON null.
  if (_fn) _fn(obj, out);
  return out;
}

const FieldInfo* TypeInfo::FindField(std::string_view field) const {
  for (const FieldInfo& f : fields)
    if (f.name == field) return &f;
  return nullptr;
}

void TypeRegistry::Add(std::type_index type, TypeInfo info) {
  auto& slot = Reg().byType[type];
  // The first registration wins; a repeated one is ignored.
  if (!slot) slot = std::make_unique<TypeInfo>(std::move(info));
}

const TypeInfo* TypeRegistry::Find(std::type_index type) {
  auto it = Reg().byType.find(type);
  return it == Reg().byType.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::FindByName(std::string_view name) {
  const TypeInfo* shortMatch = nullptr;
  int shortCount = 0;
  for (auto& [type, info] : Reg().byType) {
    if (info->name == name) return info.get();
    if (info->shortName == name) {
      shortMatch = info.get();
      ++shortCount;
    }
  }
  // A full name returns at once, but a short name must be unique: with a::Door and b::Door both
  // registered under the short name "Door", "Door" finds nothing.
  return shortCount == 1 ? shortMatch : nullptr;
}

std::vector<const TypeInfo*> TypeRegistry::All() {
  std::vector<const TypeInfo*> out;
  for (auto& [type, info] : Reg().byType) out.push_back(info.get());
  return out;
}

}  // namespace platform
