#include "util/CommonUtil.h"

#include <cmath>

namespace Quarvendo::Util {

float CommonUtil::To360Angle(float angle) {
  // A NaN or infinity would never leave the loops below.
  if (!std::isfinite(angle)) return 0.0f;
  while (angle < 0) angle += 360.0f;
  while (angle > 360.0f) angle -= 360.0f;
  return angle;
}

}  // namespace Quarvendo::Util
