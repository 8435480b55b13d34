/*
 * Shrinks both sides by one factor, the smaller of the side limit's and the pixel budget's, then
 * rounds down. For 400 × 100 with side 200 and budget 2500, the factors are 0.5 and 0.25, giving
 * 100 × 25.
 */
#include "platform/render/TargetSize.h"

#include <algorithm>
#include <cmath>

namespace platform {

TargetSize FitTarget(int width, int height, int maxSide, int64_t maxPixels) {
  // 64 bits keep w * h from overflowing.
  const int64_t w = std::max(width, 1), h = std::max(height, 1);
  const int64_t side = std::max(maxSide, 1);
  const int64_t budget = std::max<int64_t>(maxPixels, 1);
  if (w <= side && h <= side && w * h <= budget) return {static_cast<int>(w), static_cast<int>(h)};
  double scale = std::min(static_cast<double>(side) / static_cast<double>(w),
                          static_cast<double>(side) / static_cast<double>(h));
  scale = std::min(scale, std::sqrt(static_cast<double>(budget) / (static_cast<double>(w) * static_cast<double>(h))));
  int64_t tw = std::clamp<int64_t>(static_cast<int64_t>(std::floor(static_cast<double>(w) * scale)), 1, side);
  int64_t th = std::clamp<int64_t>(static_cast<int64_t>(std::floor(static_cast<double>(h) * scale)), 1, side);
  // Rounding may leave a pixel row over the budget.
  while (tw * th > budget && (tw > 1 || th > 1)) {
    // Trims the longer side: 1000 × 1 with budget 10 has its height clamped up to 1, and ends at
    // 10 × 1.
    if (tw >= th && tw > 1) --tw;
    else --th;
  }
  return {static_cast<int>(tw), static_cast<int>(th)};
}

}  // namespace platform
