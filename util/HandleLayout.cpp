#include "util/HandleLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

namespace HandleLayout {

using platform::Vec2;

namespace {

// Half a pixel of slack: handles that only touch do not overlap.
constexpr float kSlack = 0.5f;

bool Inside(const Circle& c, const platform::ScreenRect& r) {
  return c.centre.x - c.radius >= r.min.x - kSlack && c.centre.y - c.radius >= r.min.y - kSlack &&
         c.centre.x + c.radius <= r.max.x + kSlack && c.centre.y + c.radius <= r.max.y + kSlack;
}

bool Touches(const Circle& c, const platform::ScreenRect& r) {
  const Vec2 nearest{std::clamp(c.centre.x, r.min.x, r.max.x), std::clamp(c.centre.y, r.min.y, r.max.y)};
  return Vec2::Distance(nearest, c.centre) < c.radius - kSlack;
}

}  // namespace

Vec2 Direction(float degrees) {
  const float a = degrees * platform::kDeg2Rad;
  return {-std::sin(a), std::cos(a)};
}

float AngleOf(Vec2 v) {
  if (v.Length() <= 0.00001f) return 0;
  return std::atan2(-v.x, v.y) * platform::kRad2Deg;
}

void OwnRadii(const std::vector<Vec2>& centres, float authored, float least, std::vector<float>& radii,
              std::vector<size_t>& byX) {
  radii.assign(centres.size(), authored);
  // Only a centre nearer than twice the authored radius can make a handle smaller, so each
  // looks along the centres sorted by x no further than that: the same minimum as over all.
  byX.resize(centres.size());
  for (size_t i = 0; i < byX.size(); ++i) byX[i] = i;
  // A centre off any number (a piece flown far) sorts last and, as a NaN distance would,
  // makes no handle smaller; the order stays a strict one for the sort.
  auto key = [&](size_t i) { return std::isfinite(centres[i].x) ? centres[i].x : std::numeric_limits<float>::infinity(); };
  std::sort(byX.begin(), byX.end(), [&](size_t a, size_t b) { return key(a) < key(b); });
  const float reach = 2 * authored;
  for (size_t k = 0; k < byX.size(); ++k) {
    const size_t i = byX[k];
    for (size_t m = k + 1; m < byX.size() && key(byX[m]) - key(i) < reach; ++m) {
      const size_t j = byX[m];
      const float half = Vec2::Distance(centres[i], centres[j]) * 0.5f;
      radii[i] = std::min(radii[i], half);
      radii[j] = std::min(radii[j], half);
    }
  }
  for (float& r : radii) r = std::max(r, std::min(least, authored));
}

int Conflicts(const Circle& at, const std::vector<Circle>& handles, const std::vector<Vec2>& centres, const Room& room) {
  int n = Inside(at, room.screen) ? 0 : 1;
  for (const platform::ScreenRect& r : room.keepClear) n += Touches(at, r);
  for (const Circle& h : handles) n += Vec2::Distance(at.centre, h.centre) < at.radius + h.radius - kSlack;
  for (Vec2 c : centres) n += Vec2::Distance(at.centre, c) < at.radius - kSlack;
  return n;
}

TurnPlace PlaceTurn(Vec2 origin, float degrees, float reach, float radius, const std::vector<Circle>& handles,
                    const std::vector<Vec2>& centres, const Room& room, std::optional<TurnPlace> keep) {
  auto circleAt = [&](const TurnPlace& p) { return Circle{origin + Direction(degrees + p.offsetDegrees) * p.reach, radius}; };
  auto conflicts = [&](const TurnPlace& p) { return Conflicts(circleAt(p), handles, centres, room); };
  if (keep && conflicts(*keep) == 0) return *keep;
  // Every place by its cost: 30° round the piece as much as a quarter more reach.
  struct Candidate {
    TurnPlace place;
    float cost;
  };
  // A fixed table (3 reaches × 12 turns), ordered by cost and, at equal cost, by how it was
  // made: no allocation, as this runs every frame.
  std::array<Candidate, 36> candidates{};
  size_t count = 0;
  for (float reachBy : {1.0f, 1.25f, 1.5f})
    for (int step = 0; step <= 6; ++step)
      for (int sign : {1, -1}) {
        if ((step == 0 || step == 6) && sign < 0) continue;
        candidates[count++] = {{static_cast<float>(sign * step * 30), reach * reachBy},
                               static_cast<float>(step) + (reachBy - 1) * 4};
      }
  std::array<size_t, 36> order{};
  for (size_t i = 0; i < count; ++i) order[i] = i;
  std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(count), [&](size_t a, size_t b) {
    return candidates[a].cost < candidates[b].cost || (candidates[a].cost == candidates[b].cost && a < b);
  });
  const Candidate* best = nullptr;
  int bestConflicts = 1 << 30;
  for (size_t k = 0; k < count; ++k) {
    const Candidate& c = candidates[order[k]];
    const int n = conflicts(c.place);
    if (n == 0) return c.place;
    // Off the screen is worse than anything on it: a handle nobody can reach.
    const int weighed = n + (Inside(circleAt(c.place), room.screen) ? 0 : 1000);
    if (weighed < bestConflicts) best = &c, bestConflicts = weighed;
  }
  return best ? best->place : TurnPlace{0, reach};
}

}  // namespace HandleLayout
