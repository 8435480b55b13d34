/*
 * Keeps one process-wide table of layer names, built on first use with four names filled in, and
 * searches it in both directions.
 */
#include "platform/scene/Layers.h"

#include <array>

namespace platform {

namespace {
std::array<std::string, Layers::kCount>& Names() {
  static std::array<std::string, Layers::kCount> names = [] {
    std::array<std::string, Layers::kCount> n{};
    n[Layers::kDefault] = "Default";
    n[Layers::kUi] = "UI";
    n[Layers::kPickingPlane] = "PickingPlane";
    n[Layers::kIgnoreRaycast] = "IgnoreRaycast";
    return n;
  }();
  return names;
}
}  // namespace

int Layers::NameToIndex(std::string_view name) {
  // Unnamed slots hold empty strings, so without this check an empty name would match the first
  // unnamed layer, index 4 at the start. With duplicate names the lowest index wins.
  if (name.empty()) return -1;
  auto& n = Names();
  for (int i = 0; i < kCount; ++i)
    if (n[static_cast<size_t>(i)] == name) return i;
  return -1;
}

std::string Layers::IndexToName(int index) {
  if (index < 0 || index >= kCount) return {};
  return Names()[static_cast<size_t>(index)];
}

void Layers::SetName(int index, std::string name) {
  if (index >= 0 && index < kCount) Names()[static_cast<size_t>(index)] = std::move(name);
}

}  // namespace platform
