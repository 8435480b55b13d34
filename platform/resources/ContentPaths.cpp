/*
 * Keeps one program-wide list of declared content paths, in order of declaration. Add checks an
 * entry before storing it; a refused one is logged and dropped. Matches tests a resource path
 * against a single entry.
 */
#include "platform/resources/ContentPaths.h"

#include <regex>

#include "platform/core/Log.h"
#include "platform/resources/Resources.h"

namespace platform {

namespace {
std::vector<ContentPath>& Declared() {
  // Built on first use, so static initialisers in other translation units can declare in any
  // order.
  static std::vector<ContentPath> declared;
  return declared;
}
}  // namespace

bool ContentPath::Matches(std::string_view resourcePath) const {
  if (!IsFamily()) return resourcePath == path;
  try {
    return std::regex_match(resourcePath.begin(), resourcePath.end(), std::regex(path));
  } catch (const std::regex_error&) {
    // Reached by a family made with Family<T>() that never passed through Add.
    return false;
  }
}

const std::vector<ContentPath>& ContentPaths::All() { return Declared(); }

void ContentPaths::Add(ContentPath declared) {
  if (declared.IsFamily()) {
    try {
      std::regex check(declared.path);
    } catch (const std::regex_error& e) {
      Log::Errorf("[ContentPaths.DeclareFamily] pattern \"{}\" for {} does not compile: {}", declared.path,
                  declared.typeName, e.what());
      return;
    }
  } else if (std::string why; !Resources::IsValidPath(declared.path, &why)) {
    Log::Errorf("[ContentPaths.Declare] \"{}\" for {} is not a resource path: {}", declared.path, declared.typeName, why);
    return;
  }
  Declared().push_back(std::move(declared));
}

}  // namespace platform
