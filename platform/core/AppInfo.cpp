#include "platform/core/AppInfo.h"

namespace platform {

namespace {
// Function-local, so that a game may name itself from a static initialiser.
struct Info {
  std::string name = "app";
  std::string title;
  std::string icon;
};
Info& The() {
  static Info info;
  return info;
}
}  // namespace

void AppInfo::SetName(std::string name) {
  if (!name.empty()) The().name = std::move(name);
}

const std::string& AppInfo::Name() { return The().name; }

void AppInfo::SetTitle(std::string title) { The().title = std::move(title); }

const std::string& AppInfo::Title() { return The().title.empty() ? The().name : The().title; }

void AppInfo::SetIconPath(std::string resourcePath) { The().icon = std::move(resourcePath); }

const std::string& AppInfo::IconPath() { return The().icon; }

}  // namespace platform
