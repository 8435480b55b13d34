/*
 * Turns a type and a resource path into a shared asset: the cache is asked first, then the path is
 * checked, and a registered loader, the template reader or the settings reader builds the asset.
 * One process-wide state holds the root, loaders, cache and asset paths, so a custom loader has to
 * be registered before its type is first loaded. Fields that name assets come in through
 * LoadAssetForField.
 */
#include "platform/resources/Resources.h"

#include <map>
#include <unordered_map>

#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/resources/Fields.h"
#include "platform/resources/Json.h"
#include "platform/resources/ObjectBuilder.h"
#include "platform/resources/Template.h"

namespace platform {

namespace {

struct State {
  std::filesystem::path root = "content";
  struct Registered {
    Resources::Loader load;
    std::string extension;
    std::string typeName;
  };
  std::map<std::type_index, Registered> loaders;
  // Keyed by type as well as path, so one file read as two types gives two assets.
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache;
  // The keys are bare addresses kept alive by the cache, so both maps must be cleared together: a
  // freed address could be reused and answer with an old path.
  std::unordered_map<const void*, std::string> paths;
};
State& S() {
  static State s;
  return s;
}

std::string DisplayFile(const std::filesystem::path& file) { return file.generic_string(); }

std::shared_ptr<void> LoadTemplate(const std::string& path, LoadContext& ctx, bool quiet) {
  auto file = Resources::FileFor(path, ".json");
  auto json = ReadJsonFile(file, ctx, quiet);
  if (!json) return nullptr;
  if (!json->is_object()) {
    ctx.Error("", "a template must be a JSON object");
    return nullptr;
  }
  return std::make_shared<Template>(std::move(*json), ctx.File());
}

std::shared_ptr<void> LoadSettings(const TypeInfo& type, const std::string& path, LoadContext& ctx, bool quiet) {
  auto file = Resources::FileFor(path, ".json");
  auto json = ReadJsonFile(file, ctx, quiet);
  if (!json) return nullptr;
  int before = ctx.ErrorCount();
  if (!json->is_object()) {
    ctx.Error("", "a settings file must be a JSON object");
    return nullptr;
  }
  // The marker is optional; when present it must be a string equal to the type's short or full
  // name.
  if (auto t = json->find("$type"); t != json->end()) {
    if (!t->is_string() || (t->get<std::string>() != type.shortName && t->get<std::string>() != type.name)) {
      ctx.Error("$type", fmt::format("this file does not hold a {}", type.shortName));
      return nullptr;
    }
  }
  std::shared_ptr<void> asset = type.createAsset();
  // A cast from void* adjusts nothing, so createAsset must hand out the address of the
  // SettingsAsset part itself.
  auto* settings = static_cast<SettingsAsset*>(asset.get());
  // LoadFields reports unknown keys, so the marker is listed as reserved; nullptr ends the list.
  static const char* const kReserved[] = {"$type", nullptr};
  LoadFields(type, settings, *json, ctx, "", kReserved);
  if (ctx.ErrorCount() != before) return nullptr;  // a wrong field type refuses the whole asset
  // Only the return value counts here: errors that Validate reports while returning true do not
  // refuse the asset.
  if (!settings->Validate(ctx)) return nullptr;
  return asset;
}

}  // namespace

void Resources::SetRoot(std::filesystem::path root) {
  S().root = std::move(root);
  // Cache keys do not include the root, so kept entries would answer with files of the old one.
  ClearCache();
}

const std::filesystem::path& Resources::Root() { return S().root; }

bool Resources::IsValidPath(std::string_view path, std::string* why) {
  auto fail = [&](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  if (path.empty()) return fail("the path is empty");
  if (path.find('\\') != std::string_view::npos) return fail("the path contains a backslash");
  if (path.front() == '/') return fail("the path is absolute");
  if (path.size() >= 2 && path[1] == ':') return fail("the path is absolute");
  if (path.find('\0') != std::string_view::npos) return fail("the path contains a NUL byte");
  size_t start = 0;
  // The bound is <= so that a trailing slash is caught: for "a/" start becomes 2, equal to the
  // size, and the empty last segment is refused.
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string_view seg = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (seg.empty()) return fail("the path has an empty segment");
    if (seg == "..") return fail("the path contains \"..\"");
    if (seg == ".") return fail("the path contains \".\"");
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

std::filesystem::path Resources::FileFor(std::string_view path, std::string_view extension) {
  if (!IsValidPath(path)) return {};
  // The extension is appended, not replaced: "a.b" with ".json" gives "a.b.json".
  return S().root / (std::string(path) + std::string(extension));
}

void Resources::RegisterLoader(std::type_index type, Loader loader, std::string extension, std::string typeName) {
  S().loaders[type] = {std::move(loader), std::move(extension), std::move(typeName)};
}

std::string Resources::TypeNameOf(std::type_index type) {
  std::string name;
  if (type == std::type_index(typeid(Template))) name = "Template";
  else if (const TypeInfo* info = TypeRegistry::Find(type)) name = info->name;
  else if (auto it = S().loaders.find(type); it != S().loaders.end() && !it->second.typeName.empty())
    name = it->second.typeName;
  else name = type.name();
  auto colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

bool Resources::HasLoader(std::type_index type) {
  // These are the same cases as the branches of LoadAny; a kind of type added to one must be added
  // to the other.
  if (S().loaders.count(type) || type == std::type_index(typeid(Template))) return true;
  const TypeInfo* t = TypeRegistry::Find(type);
  return t && t->createAsset;
}

std::string Resources::ExtensionOf(std::type_index type) {
  auto it = S().loaders.find(type);
  return it == S().loaders.end() ? std::string(".json") : it->second.extension;
}

// Looks at registered loaders only: templates and settings without one are not listed for ".json".
std::vector<std::type_index> Resources::TypesReading(std::string_view extension) {
  std::vector<std::type_index> out;
  for (const auto& [type, loader] : S().loaders)
    if (loader.extension == extension) out.push_back(type);
  return out;
}

std::shared_ptr<void> Resources::LoadAny(std::type_index type, const std::string& path, bool quiet,
                                         std::vector<ContentError>* sink) {
  return LoadAny(type, path, LoadOptions{.quiet = quiet, .sink = sink});
}

std::shared_ptr<void> Resources::LoadAny(std::type_index type, const std::string& path, const LoadOptions& options) {
  const bool quiet = options.quiet;
  std::vector<ContentError>* sink = options.sink;
  State& s = S();
  auto key = std::make_pair(type, path);
  // A hit returns before any context is made, so the options affect real loads only: nothing is
  // reported or added to references.
  if (auto it = s.cache.find(key); it != s.cache.end()) return it->second;

  std::string why;
  if (!IsValidPath(path, &why)) {
    LoadContext bad(path, sink);
    bad.SetSilent(options.silent);
    bad.Error("path", fmt::format("resource path \"{}\" refused: {}", path, why));
    return nullptr;
  }
  const TypeInfo* info = TypeRegistry::Find(type);
  std::shared_ptr<void> asset;
  auto loader = s.loaders.find(type);
  std::string ext = loader != s.loaders.end() ? loader->second.extension : ".json";
  LoadContext ctx(DisplayFile(FileFor(path, ext)), sink);
  ctx.CollectReferences(options.references);
  ctx.SetSilent(options.silent);
  // A registered loader goes first, so it can replace the built-in reading of templates or
  // settings.
  if (loader != s.loaders.end()) {
    asset = loader->second.load(path, ctx, quiet);
  } else if (type == std::type_index(typeid(Template))) {
    asset = LoadTemplate(path, ctx, quiet);
  } else if (info && info->createAsset) {
    asset = LoadSettings(*info, path, ctx, quiet);
  } else {
    Log::Errorf("[Resources.Load] no loader for {} (\"{}\")", info ? info->name : type.name(), path);
    return nullptr;
  }
  if (!asset) {
    // Logs only when the loader reported no error itself, so one failure does not give two
    // messages.
    if (!quiet && !options.silent && ctx.ErrorCount() == 0)
      Log::Errorf("[Resources.Load] nothing loaded from \"{}\"", path);
    return nullptr;
  }
  s.cache[key] = asset;
  s.paths[asset.get()] = path;
  return asset;
}

std::string Resources::PathOf(const void* asset) {
  auto it = S().paths.find(asset);
  return it == S().paths.end() ? std::string() : it->second;
}

void Resources::ClearCache() {
  // Drops only the cache's share: assets held elsewhere live on, but PathOf no longer knows them.
  S().cache.clear();
  S().paths.clear();
}

std::shared_ptr<void> LoadAssetForField(std::type_index type, const std::string& path, LoadContext& ctx,
                                        const std::string& field) {
  std::string why;
  if (!Resources::IsValidPath(path, &why)) {
    ctx.Error(field, fmt::format("resource path \"{}\" refused: {}", path, why));
    return nullptr;
  }
  // Noted before the load, so a reference to a missing or broken asset is collected too.
  ctx.NoteReference(type, path);
  // Quiet because a missing file is reported below, against the field that names it.
  auto asset = Resources::LoadAny(type, path, LoadOptions{.quiet = true, .silent = ctx.CollectsReferences()});
  if (asset) return asset;
  // With an error code the check does not throw; if it fails, the file counts as missing.
  std::error_code ec;
  if (std::filesystem::is_regular_file(Resources::FileFor(path, Resources::ExtensionOf(type)), ec))
    ctx.Error(field, fmt::format("the resource at \"{}\" does not load as {}", path, Resources::TypeNameOf(type)));
  else
    ctx.Error(field, fmt::format("no resource at \"{}\"", path));
  return nullptr;
}

std::string AssetPathOf(const void* asset) { return Resources::PathOf(asset); }

}  // namespace platform
