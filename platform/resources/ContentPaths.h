#pragma once
// Content the game loads by code rather than through a scene or an asset field. The game
// declares each such path once, at start-up, with the type it loads there, so that
// `--validate-content` checks the file against that type (not against the type the file
// claims in its "$type") and counts it as reachable:
//
//   POISE_CONTENT_PATH(StageSettings, "Settings/StageSettings");
//   POISE_CONTENT_FAMILY(platform::Template, "Stage/Stage_[0-9]{3,}");
//
// or, from start-up code, ContentPaths::Declare<T>(path) and ContentPaths::DeclareFamily<T>(
// pattern, expected). A family is a set of paths computed at run time: every content file
// whose resource path matches the pattern (an ECMAScript regular expression over the whole
// path, without extension) may be loaded as T, and `expected`, when given, lists the paths
// the game will ask for, worked out from data loaded by then (a missing one is reported).
//
// Every other content file must be reached from these, from the scenes of scenes.json, or
// from an asset field (template, picture, settings...) of a file already reached; a file
// that nothing can load is reported.
#include <functional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "platform/scene/Ref.h"

namespace platform {

struct ContentPath {
  std::type_index type = typeid(void);
  std::string typeName;
  bool family = false;
  std::string path;     // an exact resource path, or a family's pattern
  std::function<std::vector<std::string>()> expected;  // a family's expected paths
  bool IsFamily() const { return family; }
  // A family's pattern matches the whole resource path.
  bool Matches(std::string_view resourcePath) const;
};

class ContentPaths {
 public:
  template <typename T>
  static void Declare(std::string path) {
    Add(Path<T>(std::move(path)));
  }
  template <typename T>
  static void DeclareFamily(std::string pattern, std::function<std::vector<std::string>()> expected = {}) {
    Add(Family<T>(std::move(pattern), std::move(expected)));
  }
  // The declarations themselves, undeclared (for a validation against a list of one's own).
  template <typename T>
  static ContentPath Path(std::string path) {
    return {typeid(T), std::string(TypeName<T>()), false, std::move(path), {}};
  }
  template <typename T>
  static ContentPath Family(std::string pattern, std::function<std::vector<std::string>()> expected = {}) {
    return {typeid(T), std::string(TypeName<T>()), true, std::move(pattern), std::move(expected)};
  }
  // Everything declared so far, in order.
  static const std::vector<ContentPath>& All();

 private:
  // A path that is not a valid resource path, or a pattern that does not compile, is
  // refused with an error line.
  static void Add(ContentPath declared);
};

}  // namespace platform

#define POISE_CONTENT_PATH_CAT2(a, b) a##b
#define POISE_CONTENT_PATH_CAT(a, b) POISE_CONTENT_PATH_CAT2(a, b)
// Declares from a static initialiser, next to the code that loads the path.
#define POISE_CONTENT_PATH(T, path)                                                              \
  [[maybe_unused]] static const bool POISE_CONTENT_PATH_CAT(poise_content_path_, __COUNTER__) = \
      (::platform::ContentPaths::Declare<T>(path), true)
#define POISE_CONTENT_FAMILY(T, ...)                                                             \
  [[maybe_unused]] static const bool POISE_CONTENT_PATH_CAT(poise_content_path_, __COUNTER__) = \
      (::platform::ContentPaths::DeclareFamily<T>(__VA_ARGS__), true)
