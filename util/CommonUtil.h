#pragma once

namespace Quarvendo::Util {

class CommonUtil {
 public:
  // Brings an angle in degrees into [0, 360]: 360 stays 360, -360 becomes 0.
  static float To360Angle(float angle);
};

}  // namespace Quarvendo::Util
