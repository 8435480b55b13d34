#pragma once
// An authored object description (a tree of objects with components), loaded by resource
// path and instantiated into a scene as often as needed. The description is kept as JSON;
// reading it needs <nlohmann/json.hpp>, holding a Template does not.
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace platform {

class Template {
 public:
  Template(nlohmann::json description, std::string file);
  const nlohmann::json& Description() const { return *_description; }
  const std::string& File() const { return _file; }

 private:
  std::shared_ptr<const nlohmann::json> _description;
  std::string _file;
};

}  // namespace platform
