#include "platform/math/Random.h"

#include <algorithm>
#include <random>

namespace platform {

namespace {
struct Source {
  uint32_t seed = 5489u;
  std::mt19937 engine{5489u};
};
Source& TheSource() {
  static Source s;
  return s;
}
}  // namespace

void Random::Seed(uint32_t seed) {
  TheSource().seed = seed;
  TheSource().engine.seed(seed);
}

uint32_t Random::CurrentSeed() { return TheSource().seed; }

float Random::Value() {
  // 24 random bits over 2^24 - 1 reaches 1.0 exactly, so both ends are possible.
  uint32_t bits = TheSource().engine() >> 8;
  return static_cast<float>(bits) / 16777215.0f;
}

float Random::Range(float lo, float hi) {
  const float t = Value();
  if (t == 1.0f) return hi;
  // In double, so that a span wider than the largest float stays finite; then held inside
  // the ends, which rounding to float could otherwise step past.
  const double v = static_cast<double>(lo) + (static_cast<double>(hi) - static_cast<double>(lo)) * t;
  const float f = static_cast<float>(v);
  return std::clamp(f, std::min(lo, hi), std::max(lo, hi));
}

int Random::Range(int lo, int hi) {
  if (hi <= lo) return lo;
  uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(hi) - lo);
  std::uniform_int_distribution<uint32_t> dist(0, span - 1);
  return static_cast<int>(static_cast<int64_t>(lo) + dist(TheSource().engine));
}

}  // namespace platform
