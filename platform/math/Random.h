#pragma once
// The one random source of the process: seeded once (from --seed, or a fixed default so
// headless runs are reproducible) and drawn from the main thread only.
#include <cstdint>

namespace platform {

class Random {
 public:
  static void Seed(uint32_t seed);
  static uint32_t CurrentSeed();
  // Both ends included; the ends may come in either order.
  static float Range(float lo, float hi);
  // lo included, hi excluded; lo when the two are equal (or hi is below lo).
  static int Range(int lo, int hi);
  // In [0, 1], both ends included.
  static float Value();
};

}  // namespace platform
