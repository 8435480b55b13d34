#pragma once
// Resources by path over the content root. A resource path is relative and uses '/'
// ("Stage/Stage_001" → <root>/Stage/Stage_001.json); paths with "..", an absolute path,
// a backslash or an empty segment are refused, so content can never reach outside the root.
// Loaded assets are cached; a failed load is not, so it is tried again on the next call.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/resources/LoadContext.h"
#include "platform/scene/Ref.h"

namespace platform {

struct LoadOptions {
  bool quiet = false;  // a missing file is no error
  std::vector<ContentError>* sink = nullptr;
  // Content validation: the assets the file's fields name, and silence for the errors of
  // the loads made on the way (each of those files is validated on its own).
  std::vector<AssetReference>* references = nullptr;
  bool silent = false;
};

class Resources {
 public:
  // Makes an asset of one type from a resource path; reports problems through ctx. When
  // `quiet` is set a missing file is no error (the caller reports it in its own words).
  using Loader = std::function<std::shared_ptr<void>(const std::string& path, LoadContext& ctx, bool quiet)>;

  static void SetRoot(std::filesystem::path root);
  static const std::filesystem::path& Root();
  static bool IsValidPath(std::string_view path, std::string* why = nullptr);
  // The file under the root for a resource path and extension (".json", ".png"); empty when
  // the path is refused.
  static std::filesystem::path FileFor(std::string_view path, std::string_view extension);

  template <typename T>
  static std::shared_ptr<T> Load(const std::string& path) {
    return std::static_pointer_cast<T>(LoadAny(typeid(T), path, false, nullptr));
  }
  // As Load, but a missing resource logs nothing.
  template <typename T>
  static std::shared_ptr<T> TryLoad(const std::string& path) {
    return std::static_pointer_cast<T>(LoadAny(typeid(T), path, true, nullptr));
  }
  static std::shared_ptr<void> LoadAny(std::type_index type, const std::string& path, bool quiet,
                                       std::vector<ContentError>* sink);
  static std::shared_ptr<void> LoadAny(std::type_index type, const std::string& path, const LoadOptions& options);

  // `extension` names the file kind the loader reads, so its error lines name the right file.
  static void RegisterLoader(std::type_index type, Loader loader, std::string extension = ".json",
                             std::string typeName = {});
  template <typename T>
  static void RegisterLoader(std::function<std::shared_ptr<T>(const std::string&, LoadContext&, bool)> fn,
                             std::string extension = ".json") {
    RegisterLoader(
        typeid(T),
        [fn](const std::string& p, LoadContext& c, bool q) { return std::static_pointer_cast<void>(fn(p, c, q)); },
        std::move(extension), std::string(TypeName<T>()));
  }
  // A type's name for messages, without namespaces ("Template", "Picture", "StageSettings").
  static std::string TypeNameOf(std::type_index type);
  static bool HasLoader(std::type_index type);
  // The file extension a type's resources are read from (".json" unless its loader says
  // otherwise), and the types whose loaders read files of an extension.
  static std::string ExtensionOf(std::type_index type);
  static std::vector<std::type_index> TypesReading(std::string_view extension);
  // The path an asset was loaded from, or empty.
  static std::string PathOf(const void* asset);
  static void ClearCache();
};

}  // namespace platform
