#pragma once
// How many pixels a frame may be drawn in. A window can be made any size from outside (a
// window manager, a script); the GPU draws only up to its largest render target side, and
// past a pixel budget every buffer of the frame costs memory for detail nobody sees. A frame
// larger than either is drawn smaller, in the window's proportions, and scaled up.
#include <cstdint>

namespace platform {

struct TargetSize {
  int width = 1, height = 1;
  bool operator==(const TargetSize&) const = default;
};

// The largest size of the proportions of `width` × `height` with no side above `maxSide` and
// at most `maxPixels` pixels; the size itself when it fits. Never below 1 × 1.
TargetSize FitTarget(int width, int height, int maxSide, int64_t maxPixels);

// What the renderer draws in at most unless told otherwise: a 4K screen.
inline constexpr int64_t kDefaultPixelBudget = 3840ll * 2160ll;

}  // namespace platform
