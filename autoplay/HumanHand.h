#pragma once
// A person's hand for the built-in player: the same gestures on the same touch path, but
// where a person aims they miss a little. Each placement lands off its aim by a seeded
// random offset on the screen, about a quarter of a finger's width; each turn stops a few
// degrees off. Played many times with different seeds, the share of such careful but
// imperfect attempts that still succeed is how hard a stage is.
#include <cstdint>
#include <random>

#include "platform/math/Vec.h"

namespace autoplay {

class HumanHand {
 public:
  // A finger pad is about 10 mm wide; a phone about 70 mm across its short side.
  static constexpr float kFingerOfScreen = 1.0f / 7.0f;
  // The miss of a placement: about this share of a finger's width (root mean square).
  static constexpr float kMissFingers = 0.25f;
  // The miss of a turn, in degrees (standard deviation), and the most a careful person
  // lets pass without turning again.
  static constexpr float kTurnMissDegrees = 3.0f;
  static constexpr float kTurnMissLimit = 8.0f;

  explicit HumanHand(uint32_t seed) : _rng(seed) {}

  // A finger's width in pixels on a screen of `screen` pixels.
  static float FingerPixels(platform::Vec2 screen);
  // Where a placement aimed at nothing lands: an offset in pixels on a screen of `screen`
  // pixels (each axis drawn alike, so the miss has no preferred direction).
  platform::Vec2 Miss(platform::Vec2 screen);
  // How far a turn stops from its aim, in degrees.
  float TurnMiss();

 private:
  // A uniform draw in (0, 1) and a standard normal one, from the engine's bits alone, so
  // that a seed plays the same on every standard library.
  double Uniform();
  double Normal();

  std::mt19937 _rng;
};

}  // namespace autoplay
