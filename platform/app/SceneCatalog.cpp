/*
 * Turns the content's scene list into the engine's loader by build index. Load fills _paths,
 * Install hands a copy of it to the engine, and the loader then builds each requested scene
 * through LoadInto. Load therefore has to run before Install.
 */
#include "platform/app/SceneCatalog.h"

#include <fmt/format.h>

#include "platform/resources/Json.h"
#include "platform/resources/ObjectBuilder.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Strings.h"

namespace platform {

bool SceneCatalog::Load(std::vector<ContentError>* sink) {
  _paths.clear();
  auto file = Resources::Root() / "scenes.json";
  LoadContext ctx(file.generic_string(), sink);
  auto json = ReadJsonFile(file, ctx);
  if (!json) return false;
  if (!json->is_object() || !json->contains("scenes") || !(*json)["scenes"].is_array()) {
    ctx.Error("scenes", "expected an array of scene resource paths");
    return false;
  }
  const auto& list = (*json)["scenes"];
  for (size_t i = 0; i < list.size(); ++i) {
    std::string why;
    if (!list[i].is_string()) {
      // A bad entry is reported but keeps its place as an empty path, so later scenes keep their
      // index: in ["A", 5, "B"], B is still 2.
      ctx.Error(fmt::format("scenes[{}]", i), "expected a resource path");
      _paths.emplace_back();
    } else if (!Resources::IsValidPath(list[i].get<std::string>(), &why)) {
      ctx.Error(fmt::format("scenes[{}]", i), why);
      _paths.emplace_back();
    } else {
      _paths.push_back(list[i].get<std::string>());
    }
  }
  // False with any bad entry, though the good paths stay in _paths and can be used.
  return ctx.ErrorCount() == 0;
}

int SceneCatalog::IndexOf(const std::string& path) const {
  for (size_t i = 0; i < _paths.size(); ++i)
    if (!path.empty() && _paths[i] == path) return static_cast<int>(i);
  return -1;
}

bool SceneCatalog::LoadInto(Scene& scene, const std::string& path, std::vector<ContentError>* sink) {
  auto file = Resources::FileFor(path, ".json");
  LoadContext ctx(file.generic_string(), sink);
  if (file.empty()) {
    ctx.Error("path", "refused scene path \"" + path + "\"");
    return false;
  }
  auto json = ReadJsonFile(file, ctx);
  if (!json) return false;
  // The labels are applied even when building reported errors, so a partly built scene has its
  // texts too.
  const bool built = BuildScene(scene, *json, ctx);
  // Labels by key read the run's language now, hidden screens too.
  Strings::Apply(scene);
  return built;
}

void SceneCatalog::Install(Engine& engine) const {
  // The loader owns this copy and does not depend on the catalog's lifetime; a later Load reaches
  // the engine only through another Install. Empty places are refused by the loader.
  std::vector<std::string> paths = _paths;
  engine.SetSceneLoader([paths](Scene& scene, int index) {
    if (index < 0 || index >= static_cast<int>(paths.size()) || paths[index].empty()) return false;
    return LoadInto(scene, paths[index]);
  }, static_cast<int>(_paths.size()));
}

}  // namespace platform
