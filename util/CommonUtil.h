#pragma once

namespace Quarvendo::Util {

class CommonUtil {
 public:
  // Brings an angle in degrees into [0, 360]: 360 (and 720) stays 360, -360 becomes 0, -1
  // becomes 359. Constant time for any finite angle; NaN and infinities give 0.
  static float To360Angle(float angle);
};

}  // namespace Quarvendo::Util
