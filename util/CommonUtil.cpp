#include "util/CommonUtil.h"

#include <cmath>

namespace Quarvendo::Util {

float CommonUtil::To360Angle(float angle) {
  if (!std::isfinite(angle)) return 0.0f;
  // Whole turns come off in one exact step (fmod never rounds), so a huge angle returns at
  // once; a loop of additions stops changing the float near 1e10 and never ends.
  if (angle < 0) {
    float r = std::fmod(angle, 360.0f);
    if (r < 0) r += 360.0f;
    return r + 0.0f;  // -360 gives +0, not -0
  }
  if (angle > 360.0f) {
    float r = std::fmod(angle, 360.0f);
    return r == 0 ? 360.0f : r;  // a positive whole turn stays 360
  }
  return angle;
}

}  // namespace Quarvendo::Util
