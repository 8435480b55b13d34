#pragma once
// Short-lived sparks drawn by the UI pass on an element: the bursts and showers a screen
// celebrates with. Each spark is a four-pointed twinkle of two crossed diamonds in a plain
// colour (geometry, no picture), shrinking and fading out over its life, then gone.
//
// Positions are in the element's own space (canvas units, origin at its pivot), so sparks
// follow the element wherever the layout puts it. The pool holds `Capacity` sparks, made
// once in Awake: a frame of sparks allocates nothing, and what an emission cannot fit is
// dropped. They move by game time in Update (a paused game holds them still), and their
// random spread comes from a source of their own, so a celebration never shifts the
// rolls of the game's random source.
#include <cstdint>
#include <random>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vec.h"
#include "platform/resources/Fields.h"
#include "platform/scene/Component.h"

namespace platform {

struct UiDrawList;
struct UiTransform;

// One emission: `count` sparks from `at` (each up to ±`spread` away), leaving at a speed
// and a direction (degrees, 0 = right, 90 = up) drawn from the ranges, each of a size
// (half its width, canvas units) and a life drawn from theirs, coloured between `color`
// and `otherColor`, pulled by `gravity` (units/s²) and slowed by `drag` (each step a spark
// keeps max(0, 1 − drag·dt) of its speed).
struct UiSparkBurst {
  Vec2 at;
  Vec2 spread{0, 0};
  int count = 12;
  float speedMin = 120, speedMax = 320;
  float angleMin = 0, angleMax = 360;
  float lifeMin = 0.4f, lifeMax = 0.7f;
  float sizeMin = 8, sizeMax = 16;
  Color color = Color::White();
  Color otherColor = Color::White();
  Vec2 gravity{0, 0};
  float drag = 0;
};

struct UiSpark {
  Vec2 position, velocity, gravity;
  float drag = 0, age = 0, life = 1, size = 10, angle = 0, spin = 0;
  Color color;
};

class UiParticles : public Component {
 public:
  int Capacity = 192;
  int Seed = 1;

  static void Describe(Fields<UiParticles>& f) {
    f.Field("Capacity", &UiParticles::Capacity).Field("Seed", &UiParticles::Seed);
  }

  // Adds the burst's sparks (as many as the pool has room for); returns how many.
  int Emit(const UiSparkBurst& burst);
  // Every spark goes at once.
  void Clear() { _sparks.clear(); }
  int AliveCount() const { return static_cast<int>(_sparks.size()); }
  const std::vector<UiSpark>& Sparks() const { return _sparks; }
  // Moves the sparks by `dt` seconds and lets those at the end of their life go (Update
  // does this with the game's frame time).
  void Step(float dt);
  // Two quads per spark, through the element's map to the screen (the UI pass).
  void AppendQuads(const UiTransform& toScreen, UiDrawList& out) const;

  void Awake() override;
  void Update() override;

 private:
  float Uniform(float lo, float hi);

  std::vector<UiSpark> _sparks;
  std::minstd_rand _random;
};

}  // namespace platform
