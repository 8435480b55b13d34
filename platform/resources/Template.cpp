/*
 * Moves a parsed description into shared constant storage, so copied Templates share one JSON
 * tree.
 */
#include "platform/resources/Template.h"

#include <nlohmann/json.hpp>

namespace platform {

Template::Template(nlohmann::json description, std::string file)
    : _description(std::make_shared<const nlohmann::json>(std::move(description))), _file(std::move(file)) {}

}  // namespace platform
