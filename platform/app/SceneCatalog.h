#pragma once
// The scenes of the build, by build index, listed in <content>/scenes.json:
//   {"scenes": ["Scenes/Boot", "Scenes/Ingame"]}
#include <string>
#include <vector>

#include "platform/app/Engine.h"
#include "platform/resources/LoadContext.h"

namespace platform {

class SceneCatalog {
 public:
  // Reads the list; problems go to the log (and to sink when given).
  bool Load(std::vector<ContentError>* sink = nullptr);
  const std::vector<std::string>& Paths() const { return _paths; }
  // Build index of a scene's resource path; -1 when the build has no such scene.
  int IndexOf(const std::string& path) const;
  // Gives the engine a loader over these scenes.
  void Install(Engine& engine) const;
  // Fills a scene from a resource path; false when anything was wrong.
  static bool LoadInto(Scene& scene, const std::string& path, std::vector<ContentError>* sink = nullptr);

 private:
  std::vector<std::string> _paths;
};

}  // namespace platform
