/*
 * Walks the content as a graph of typed references, breadth first, and collects the problems into
 * one list. ValidateAll seeds a queue with the catalog's scenes and the declared paths;
 * Validation::Run takes entries off it, checks each as its type and queues the assets that the
 * check recorded. Paths computed by the declarations' own code are added after that first pass,
 * and the queue is run again. Files still unmarked are then reported and checked by shape, so that
 * step has to come after both runs.
 */
#include "platform/app/ContentValidator.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <map>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/app/Engine.h"
#include "platform/app/SceneCatalog.h"
#include "platform/core/Log.h"
#include "platform/resources/Fields.h"
#include "platform/resources/Json.h"
#include "platform/resources/ObjectBuilder.h"
#include "platform/resources/Resources.h"
#include "platform/resources/Template.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

// One content file: its resource path and extension.
struct ContentFile {
  std::string resourcePath;
  std::string extension;
};

// The same path may be queued under several types, and each pair is a check of its own.
struct Visit {
  std::type_index type;
  std::string path;
};

class Validation {
 public:
  explicit Validation(std::vector<ContentError>& errors) : _errors(errors) {}

  // Checks the file at `path` as `type`, once per pair, and queues the assets it names.
  void Reach(std::type_index type, const std::string& path) { _queue.push_back({type, path}); }

  void Run() {
    while (!_queue.empty()) {
      Visit v = std::move(_queue.front());
      _queue.pop_front();
      // Two templates that name each other keep queueing one another; the second insert of a pair
      // fails, so the walk ends.
      if (!_done.insert({v.type, v.path}).second) continue;
      // Marked by file, without the type: once reached as one type, it no longer counts as a file
      // nothing loads, even if the check below finds errors in it.
      _reached.insert(Key(v.path, Resources::ExtensionOf(v.type)));
      std::vector<AssetReference> references;
      Check(v.type, v.path, &references);
      // A missing one was reported by the field that names it.
      std::error_code ec;
      for (AssetReference& r : references)
        if (fs::is_regular_file(Resources::FileFor(r.path, Resources::ExtensionOf(r.type)), ec)) Reach(r.type, r.path);
    }
  }

  bool Reached(const ContentFile& f) const { return _reached.count(Key(f.resourcePath, f.extension)) > 0; }

  // A file nothing loads, checked by its shape: a settings type named in its "$type", a
  // scene, a template, or whatever the loaders of its extension make of it.
  void CheckByShape(const ContentFile& f) {
    auto file = Resources::FileFor(f.resourcePath, f.extension);
    LoadContext ctx(file.generic_string(), &_errors);
    ctx.Error("", "nothing loads this file: no scene of scenes.json, no path the game loads by code and no field of "
                  "a file that is loaded names it");
    if (f.extension != ".json") {
      // Null collects no references, so a file named only by an unreached one is reported as
      // unreached as well.
      for (std::type_index type : Resources::TypesReading(f.extension)) Check(type, f.resourcePath, nullptr);
      return;
    }
    auto json = ReadJsonFile(file, ctx);
    if (!json) return;
    if (!json->is_object()) {
      ctx.Error("", "expected a JSON object at the top");
      return;
    }
    // A "$type" of "Scene" is no settings type and goes on to the test for "objects" below.
    if (auto t = json->find("$type"); t != json->end() && t->is_string() && t->get<std::string>() != "Scene") {
      const TypeInfo* type = TypeRegistry::FindByName(t->get<std::string>());
      if (!type || !type->createAsset) ctx.Error("$type", "unknown settings type \"" + t->get<std::string>() + "\"");
      else Check(*type->cppType, f.resourcePath, nullptr);
      return;
    }
    Check(json->contains("objects") ? std::type_index(typeid(Scene)) : std::type_index(typeid(Template)),
          f.resourcePath, nullptr);
  }

 private:
  static std::string Key(const std::string& path, const std::string& extension) { return path + extension; }

  // Loads the file as the game would, fresh from disk, reporting into the sink.
  void Check(std::type_index type, const std::string& path, std::vector<AssetReference>* references) {
    const bool scene = type == std::type_index(typeid(Scene));
    if (!scene && type != std::type_index(typeid(Template))) {
      // Cleared before, so that the file is read again and its errors reach this sink, and after,
      // so that no asset of this check answers a later one.
      Resources::ClearCache();
      Resources::LoadAny(type, path, LoadOptions{.sink = &_errors, .references = references});
      Resources::ClearCache();
      return;
    }
    // Scenes and templates are built, so that every component field is read.
    auto file = Resources::FileFor(path, ".json");
    LoadContext ctx(file.empty() ? path : file.generic_string(), &_errors);
    if (file.empty()) {
      ctx.Error("path", "refused resource path \"" + path + "\"");
      return;
    }
    // Has to be set before building, which is when the fields that name assets are read.
    ctx.CollectReferences(references);
    auto json = ReadJsonFile(file, ctx);
    if (!json) return;
    Scene scratch(_engine, "validate");
    if (scene) {
      BuildScene(scratch, *json, ctx);
    } else if (!json->is_object()) {
      ctx.Error("", "a template must be a JSON object");
    } else {
      BuildObject(scratch, *json, ctx, nullptr, "root");
      ctx.ResolveDeferred();
    }
    // Comes after building and, for a template, after the deferred work is resolved, so that a
    // component is judged in its finished state.
    CheckComponents(scratch, ctx);
    Resources::ClearCache();
  }

  // Each built component that checks itself as a whole, in scene order.
  static void CheckComponents(const Scene& scene, LoadContext& ctx) {
    for (const auto& object : scene.Objects())
      for (const auto& component : object->Components()) {
        // typeid of the dereferenced pointer looks up the component's own class rather than its
        // base; null components and unregistered types are passed over.
        const TypeInfo* type = component ? TypeRegistry::Find(typeid(*component)) : nullptr;
        if (type && type->checkContent) type->checkContent(*component, ctx);
      }
  }

  std::vector<ContentError>& _errors;
  // The scratch scenes' world: an engine of the validation's own, never ticked.
  Engine _engine;
  std::deque<Visit> _queue;
  // Kept across both runs, so the second skips what the first has checked.
  std::set<std::pair<std::type_index, std::string>> _done;
  std::set<std::string> _reached;
};

}  // namespace

std::vector<ContentError> ContentValidator::ValidateAll(const std::vector<ContentPath>& declared) {
  std::vector<ContentError> errors;
  const auto& root = Resources::Root();
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    errors.push_back({root.generic_string(), "", "content folder not found"});
    Log::Error(errors.back().Line());
    return errors;
  }
  std::vector<ContentFile> files;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    std::string rel = fs::relative(it->path(), root, ec).generic_string();
    std::string ext = it->path().extension().string();
    if (rel == "scenes.json") continue;
    // ui/shop.json becomes the resource path ui/shop and the extension .json.
    files.push_back({rel.substr(0, rel.size() - ext.size()), ext});
  }
  // Directory iteration has no defined order; sorting makes the order of the checks, and so of
  // their errors, repeatable.
  std::sort(files.begin(), files.end(), [](const ContentFile& a, const ContentFile& b) {
    return a.resourcePath + a.extension < b.resourcePath + b.extension;
  });

  Validation validation(errors);
  SceneCatalog catalog;
  catalog.Load(&errors);
  for (const std::string& scene : catalog.Paths())
    if (!scene.empty()) validation.Reach(typeid(Scene), scene);
  for (const ContentPath& d : declared) {
    if (!d.IsFamily()) {
      validation.Reach(d.type, d.path);
      continue;
    }
    const std::string ext = Resources::ExtensionOf(d.type);
    // A family is matched against the files present, so a missing one goes unnoticed here and is
    // caught below through `expected`.
    for (const ContentFile& f : files)
      if (f.extension == ext && d.Matches(f.resourcePath)) validation.Reach(d.type, f.resourcePath);
  }
  validation.Run();

  // The paths a family's code will ask for, worked out from the data validated above.
  for (const ContentPath& d : declared) {
    if (!d.IsFamily() || !d.expected) continue;
    // Cleared on both sides, so that the declaration's code reads its data afresh and leaves
    // nothing cached for the checks that follow.
    Resources::ClearCache();
    std::vector<std::string> expected = d.expected();
    Resources::ClearCache();
    for (const std::string& path : expected) {
      std::string why;
      auto file = Resources::FileFor(path, Resources::ExtensionOf(d.type));
      LoadContext ctx(file.empty() ? path : file.generic_string(), &errors);
      if (!Resources::IsValidPath(path, &why)) ctx.Error("path", fmt::format("refused resource path: {}", why));
      else if (!fs::is_regular_file(file, ec))
        ctx.Error("", fmt::format("the game loads this {} by its path, but there is no such file",
                                  Resources::TypeNameOf(d.type)));
      else validation.Reach(d.type, path);
    }
  }
  validation.Run();

  for (const ContentFile& f : files)
    if (!validation.Reached(f)) validation.CheckByShape(f);

  // Stable, so the errors of one file keep the order in which they were found.
  std::stable_sort(errors.begin(), errors.end(),
                   [](const ContentError& a, const ContentError& b) { return a.file < b.file; });
  return errors;
}

}  // namespace platform
