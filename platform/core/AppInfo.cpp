#include "platform/core/AppInfo.h"

namespace platform {

namespace {
// Function-local, so that a game may name itself from a static initialiser.
std::string& TheName() {
  static std::string name = "app";
  return name;
}
}  // namespace

void AppInfo::SetName(std::string name) {
  if (!name.empty()) TheName() = std::move(name);
}

const std::string& AppInfo::Name() { return TheName(); }

}  // namespace platform
