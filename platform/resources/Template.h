#pragma once
// An authored object description (a tree of objects with components), loaded by resource
// path and instantiated into a scene as often as needed.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace platform {

class Template {
 public:
  Template(nlohmann::json description, std::string file)
      : _description(std::move(description)), _file(std::move(file)) {}
  const nlohmann::json& Description() const { return _description; }
  const std::string& File() const { return _file; }

 private:
  nlohmann::json _description;
  std::string _file;
};

}  // namespace platform
