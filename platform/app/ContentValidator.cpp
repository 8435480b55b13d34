#include "platform/app/ContentValidator.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "platform/app/SceneCatalog.h"
#include "platform/core/Log.h"
#include "platform/resources/Fields.h"
#include "platform/resources/Json.h"
#include "platform/resources/ObjectBuilder.h"
#include "platform/resources/Resources.h"

namespace platform {

namespace {
void ValidateJson(const std::filesystem::path& file, const std::string& resourcePath,
                  std::vector<ContentError>& sink) {
  LoadContext ctx(file.generic_string(), &sink);
  auto json = ReadJsonFile(file, ctx);
  if (!json) return;
  if (!json->is_object()) {
    ctx.Error("", "expected a JSON object at the top");
    return;
  }
  if (auto t = json->find("$type"); t != json->end() && t->is_string() && t->get<std::string>() != "Scene") {
    const TypeInfo* type = TypeRegistry::FindByName(t->get<std::string>());
    if (!type || !type->createAsset) {
      ctx.Error("$type", "unknown settings type \"" + t->get<std::string>() + "\"");
      return;
    }
    // Through the same path the game loads it, fresh from disk.
    Resources::ClearCache();
    Resources::LoadAny(*type->cppType, resourcePath, false, &sink);
    Resources::ClearCache();
    return;
  }
  Scene scratch("validate");
  if (json->contains("objects")) {
    BuildScene(scratch, *json, ctx);
  } else {
    BuildObject(scratch, *json, ctx, nullptr, "root");
    ctx.ResolveDeferred();
  }
}
}  // namespace

std::vector<ContentError> ContentValidator::ValidateAll() {
  std::vector<ContentError> errors;
  const auto& root = Resources::Root();
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) {
    errors.push_back({root.generic_string(), "", "content folder not found"});
    Log::Error(errors.back().Line());
    return errors;
  }
  SceneCatalog catalog;
  catalog.Load(&errors);
  std::vector<std::filesystem::path> files;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file()) files.push_back(it->path());
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    auto rel = std::filesystem::relative(file, root, ec).generic_string();
    std::string ext = file.extension().string();
    std::string resourcePath = rel.substr(0, rel.size() - ext.size());
    if (rel == "scenes.json") continue;
    if (ext == ".json") {
      ValidateJson(file, resourcePath, errors);
    } else {
      for (std::type_index type : Resources::TypesReading(ext)) {
        Resources::ClearCache();
        Resources::LoadAny(type, resourcePath, false, &errors);
      }
      Resources::ClearCache();
    }
  }
  return errors;
}

}  // namespace platform
