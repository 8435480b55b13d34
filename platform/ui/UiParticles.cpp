/*
 * Runs a small pool of UI sparks: a burst is turned into sparks with random values, each frame
 * ages and moves them, and the drawing pass turns the live ones into coloured quads. The vector
 * holds live sparks only, so its size is the alive count that emission checks against the
 * capacity. Awake has to come before the first emission, since it bounds the capacity, reserves
 * the storage and seeds the random source.
 */
#include "platform/ui/UiParticles.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/scene/RunState.h"
#include "platform/render/DrawList.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UiRect.h"

namespace platform {

POISE_COMPONENT(UiParticles);

namespace {
constexpr int kMaxCapacity = 4096;
constexpr float kDegrees = 3.14159265f / 180.0f;
}  // namespace

void UiParticles::Awake() {
  if (Capacity < 0 || Capacity > kMaxCapacity) {
    Log::Errorf("[UiParticles.Awake] {}: Capacity {} is outside 0..{}; it holds {}", GetObject().Name(), Capacity,
                kMaxCapacity, std::clamp(Capacity, 0, kMaxCapacity));
    Capacity = std::clamp(Capacity, 0, kMaxCapacity);
  }
  _sparks.reserve(static_cast<size_t>(Capacity));
  // A multiplicative generator cannot run from a zero state, so Seed 0 counts as 1 and gives the
  // same sparks.
  _random.seed(static_cast<uint32_t>(Seed == 0 ? 1 : Seed));
}

float UiParticles::Uniform(float lo, float hi) {
  // An empty, reversed or NaN range gives lo and draws nothing, so it leaves the random sequence
  // where it was.
  if (!(hi > lo)) return lo;
  return lo + (hi - lo) * std::uniform_real_distribution<float>(0.0f, 1.0f)(_random);
}

int UiParticles::Emit(const UiSparkBurst& b) {
  // With 192 places and 185 sparks alive, a burst of 12 adds 7. The floor at 0 keeps the clamp
  // below valid.
  const int room = std::max(0, Capacity - AliveCount());
  const int n = std::clamp(b.count, 0, room);
  for (int i = 0; i < n; ++i) {
    UiSpark s;
    s.position = b.at + Vec2{Uniform(-b.spread.x, b.spread.x), Uniform(-b.spread.y, b.spread.y)};
    const float angle = Uniform(b.angleMin, b.angleMax) * kDegrees, speed = Uniform(b.speedMin, b.speedMax);
    s.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
    s.gravity = b.gravity;
    s.drag = std::max(0.0f, b.drag);
    // The floor keeps life above zero, because AppendQuads divides by it.
    s.life = std::max(0.05f, Uniform(b.lifeMin, b.lifeMax));
    s.size = std::max(0.0f, Uniform(b.sizeMin, b.sizeMax));
    // The twinkle looks the same after a quarter turn, so 0 to 90 degrees covers every starting
    // look.
    s.angle = Uniform(0, 90);
    s.spin = Uniform(-180, 180);
    const float mix = Uniform(0, 1);
    s.color = {b.color.r + (b.otherColor.r - b.color.r) * mix, b.color.g + (b.otherColor.g - b.color.g) * mix,
               b.color.b + (b.otherColor.b - b.color.b) * mix, b.color.a + (b.otherColor.a - b.color.a) * mix};
    _sparks.push_back(s);  // within the capacity reserved in Awake
  }
  return n;
}

void UiParticles::Update() { Step(GetRun().GetTime().DeltaTime()); }

void UiParticles::Step(float dt) {
  if (!(dt > 0)) return;
  for (UiSpark& s : _sparks) {
    s.age += dt;
    // With drag 4, a step of 0.1 s keeps 0.6 of the speed; a step of 0.5 s would give -1, and the
    // floor stops the spark instead of reversing it.
    s.velocity = (s.velocity + s.gravity * dt) * std::max(0.0f, 1.0f - s.drag * dt);
    s.position = s.position + s.velocity * dt;
    s.angle += s.spin * dt;
  }
  // The order of the others does not matter: each is drawn on its own.
  for (size_t i = 0; i < _sparks.size();) {
    if (_sparks[i].age >= _sparks[i].life) {
      // The last spark fills the gap, so i stays put and the moved one is tested next.
      _sparks[i] = _sparks.back();
      _sparks.pop_back();
    } else {
      ++i;
    }
  }
}

void UiParticles::AppendQuads(const UiTransform& m, UiDrawList& out) const {
  for (const UiSpark& s : _sparks) {
    const float t = std::clamp(s.age / s.life, 0.0f, 1.0f);
    // Bright at first, shrinking and fading out towards the end.
    Color c = s.color;
    // Halfway through its life a spark has 0.75 of its alpha and 0.7 of its size.
    c.a *= 1 - t * t;
    const float size = s.size * (1 - 0.6f * t);
    if (c.a <= 0 || size <= 0) continue;
    const Vec2 along{std::cos(s.angle * kDegrees), std::sin(s.angle * kDegrees)};
    const Vec2 across{-along.y, along.x};
    // Two long thin diamonds crossed: a four-pointed twinkle.
    for (const auto& [a, b] : {std::pair{along, across}, std::pair{across, along * -1.0f}}) {
      UiQuad q;
      q.pos[0] = m.Apply(s.position - a * size);
      q.pos[1] = m.Apply(s.position - b * (size * 0.3f));
      q.pos[2] = m.Apply(s.position + a * size);
      q.pos[3] = m.Apply(s.position + b * (size * 0.3f));
      q.color = c;
      out.quads.push_back(q);
    }
  }
}

}  // namespace platform
