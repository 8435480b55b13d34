#pragma once
// The 32 named layers of scene objects. Physics and raycasts filter by layer masks.
#include <string>
#include <string_view>

namespace platform {

class Layers {
 public:
  static constexpr int kCount = 32;
  static constexpr int kDefault = 0;
  static constexpr int kUi = 1;
  static constexpr int kPickingPlane = 2;
  static constexpr int kIgnoreRaycast = 3;

  // -1 when no layer has that name.
  static int NameToIndex(std::string_view name);
  // Empty for an unnamed or out-of-range index.
  static std::string IndexToName(int index);
  static void SetName(int index, std::string name);
  static int Mask(int index) { return (index >= 0 && index < kCount) ? (1 << index) : 0; }
  static constexpr int kAllMask = -1;
};

}  // namespace platform
