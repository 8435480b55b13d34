#include "autoplay/HumanHand.h"

#include <algorithm>
#include <cmath>

namespace autoplay {

float HumanHand::FingerPixels(platform::Vec2 screen) { return std::min(screen.x, screen.y) * kFingerOfScreen; }

double HumanHand::Uniform() {
  // 32 bits, shifted off both ends so the logarithm below never sees 0.
  return (static_cast<double>(_rng()) + 0.5) / 4294967296.0;
}

double HumanHand::Normal() {
  const double u = Uniform(), v = Uniform();
  return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * 3.14159265358979323846 * v);
}

platform::Vec2 HumanHand::Miss(platform::Vec2 screen) {
  // Two axes of deviation s have a root mean square miss of s * sqrt(2).
  const double s = kMissFingers * FingerPixels(screen) / std::sqrt(2.0);
  const double x = Normal() * s, y = Normal() * s;
  return {static_cast<float>(x), static_cast<float>(y)};
}

float HumanHand::TurnMiss() {
  const double d = Normal() * kTurnMissDegrees;
  return static_cast<float>(std::clamp(d, -static_cast<double>(kTurnMissLimit), static_cast<double>(kTurnMissLimit)));
}

}  // namespace autoplay
