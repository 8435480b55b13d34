#include "scene/ResultPlacement.h"

#include <algorithm>
#include <cmath>

#include "platform/camera/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"

namespace ResultPlacement {

namespace {

float OverlapArea(const platform::ScreenRect& a, const platform::ScreenRect& b) {
  const float w = std::min(a.max.x, b.max.x) - std::max(a.min.x, b.min.x);
  const float h = std::min(a.max.y, b.max.y) - std::max(a.min.y, b.min.y);
  return w > 0 && h > 0 ? w * h : 0;
}

platform::ScreenRect Moved(const platform::ScreenRect& r, platform::Vec2 d) { return {r.min + d, r.max + d}; }

}  // namespace

std::optional<platform::ScreenRect> ScreenBoundsOf(const std::vector<platform::SceneObject*>& roots) {
  platform::Camera* camera = platform::Camera::Main();
  if (!camera) return std::nullopt;
  std::optional<platform::ScreenRect> out;
  std::vector<platform::MeshRenderer*> renderers;
  for (platform::SceneObject* root : roots) {
    if (!root || !root->ActiveInHierarchy()) continue;
    renderers.clear();
    root->GetComponentsInChildren<platform::MeshRenderer>(renderers);
    for (platform::MeshRenderer* r : renderers) {
      // A broken piece hides its whole look and draws its fragments instead.
      if (!r->Enabled()) continue;
      const platform::Mesh* mesh = r->GetMesh();
      if (!mesh) continue;
      platform::Vec3 lo, hi;
      mesh->Bounds(lo, hi);
      for (int i = 0; i < 8; ++i) {
        const platform::Vec3 corner{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
        const platform::Vec3 s = camera->WorldToScreenPoint(r->GetObject().Node().TransformPoint(corner));
        if (!(s.z > 0) || !std::isfinite(s.x) || !std::isfinite(s.y)) continue;  // behind the camera
        const platform::Vec2 p{s.x, s.y};
        if (!out) out = platform::ScreenRect{p, p};
        out->min = {std::min(out->min.x, p.x), std::min(out->min.y, p.y)};
        out->max = {std::max(out->max.x, p.x), std::max(out->max.y, p.y)};
      }
    }
  }
  return out;
}

namespace {

// The places the group is tried at, in order, as offsets from where it is authored (the
// bottom, in the middle): above the arrangement first (arrangements stand on the floor,
// and a verdict over them reads as theirs), then where authored, then low against the
// bottom, and on a wide screen at either side.
std::vector<platform::Vec2> Places(const platform::ScreenRect& group, platform::Vec2 canvas, float topBar) {
  constexpr float kMargin = 24;
  const platform::Vec2 size = group.Size();
  const float middleX = canvas.x / 2 - (group.min.x + group.max.x) / 2;
  const float leftX = kMargin - group.min.x, rightX = canvas.x - kMargin - group.max.x;
  const float underBar = canvas.y - topBar - group.max.y, low = kMargin - group.min.y;
  std::vector<platform::Vec2> places = {{middleX, underBar}, {middleX, 0}, {middleX, low}};
  if (canvas.x - size.x * 2 - kMargin * 4 > 0 || canvas.x > canvas.y) {
    const float dy = (canvas.y - topBar - size.y) / 2 - group.min.y;
    places.push_back({leftX, dy});
    places.push_back({rightX, dy});
  }
  // Against either edge, under the bar or low: the room beside a panel of the top bar or
  // beside a tall, narrow arrangement.
  for (float dy : {underBar, low})
    for (float dx : {leftX, rightX}) places.push_back({dx, dy});
  return places;
}

float Cover(const platform::ScreenRect& at, const std::vector<platform::ScreenRect>& avoid) {
  float cover = 0;
  for (const platform::ScreenRect& a : avoid) cover += OverlapArea(at, a);
  return cover;
}

struct Choice {
  platform::Vec2 offset;
  float cover = -1;  // below 0: no place fits the screen
};

// The first place that fits the screen below the top bar and covers none of `avoid`, else
// the one that covers least.
Choice Choose(const platform::ScreenRect& group, platform::Vec2 canvas, const std::vector<platform::ScreenRect>& avoid,
              float topBar) {
  const std::vector<platform::Vec2> places = Places(group, canvas, topBar);
  const platform::ScreenRect screen{{0, 0}, {canvas.x, canvas.y - topBar}};
  Choice best{places.front(), -1};
  for (const platform::Vec2& d : places) {
    const platform::ScreenRect at = Moved(group, d);
    const bool fits = at.min.x >= -0.5f && at.min.y >= -0.5f && at.max.x <= screen.max.x + 0.5f &&
                      at.max.y <= screen.max.y + 0.5f;
    if (!fits) continue;
    const float cover = Cover(at, avoid);
    if (cover == 0) return {d, 0};
    if (best.cover < 0 || cover < best.cover) best = {d, cover};
  }
  return best;
}

}  // namespace

platform::Vec2 ChooseOffset(platform::ScreenRect group, platform::Vec2 canvas, std::optional<platform::ScreenRect> avoid,
                            float topBar) {
  // Nothing to keep clear of: where it is authored.
  if (!avoid) return Places(group, canvas, topBar)[1];
  return Choose(group, canvas, {*avoid}, topBar).offset;
}

namespace {

platform::ScreenRect Scaled(const platform::ScreenRect& r, float scale) {
  const platform::Vec2 c = r.Center(), half = r.Size() * (0.5f * scale);
  return {c - half, c + half};
}

// Each part in `order`, in turn, at the largest of kScales at which a place keeps it clear
// of the arrangement and the parts before it; empty when one of them finds none.
std::vector<PartPlace> Apart(const std::vector<platform::ScreenRect>& parts, const std::vector<size_t>& order,
                             platform::Vec2 canvas, const std::vector<platform::ScreenRect>& keepClear, float topBar,
                             std::initializer_list<float> scales) {
  std::vector<platform::ScreenRect> taken = keepClear;
  std::vector<PartPlace> out(parts.size());
  for (size_t i : order) {
    bool found = false;
    for (float scale : scales) {
      const platform::ScreenRect r = Scaled(parts[i], scale);
      const Choice c = Choose(r, canvas, taken, topBar);
      if (c.cover != 0) continue;
      out[i] = {c.offset, scale};
      taken.push_back(Moved(r, c.offset));
      found = true;
      break;
    }
    if (!found) return {};
  }
  return out;
}

float SmallestScale(const std::vector<PartPlace>& places) {
  float s = 1;
  for (const PartPlace& p : places) s = std::min(s, p.scale);
  return s;
}

}  // namespace

std::vector<PartPlace> PlaceParts(const std::vector<platform::ScreenRect>& parts, platform::Vec2 canvas,
                                  const std::vector<platform::ScreenRect>& keepClear, float topBar) {
  if (parts.empty()) return {};
  platform::ScreenRect group = parts.front();
  for (const platform::ScreenRect& p : parts) {
    group.min = {std::min(group.min.x, p.min.x), std::min(group.min.y, p.min.y)};
    group.max = {std::max(group.max.x, p.max.x), std::max(group.max.y, p.max.y)};
  }
  const Choice together = Choose(group, canvas, keepClear, topBar);
  const std::vector<PartPlace> whole(parts.size(), PartPlace{together.offset, 1});
  if (together.cover == 0 || parts.size() == 1) return whole;
  // No place holds the whole group clear: each part finds its own room, clear of what must
  // stay seen and of the parts placed before it, first at its own size, then a little
  // smaller; whichever part goes first, the way that keeps the parts largest wins.
  std::vector<size_t> order(parts.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::vector<PartPlace> best;
  for (int round = 0; round < 2; ++round) {
    std::vector<PartPlace> apart = Apart(parts, order, canvas, keepClear, topBar, {1.0f, 0.9f, 0.8f, kSmallestScale});
    if (!apart.empty() && (best.empty() || SmallestScale(apart) > SmallestScale(best))) best = std::move(apart);
    std::reverse(order.begin(), order.end());
  }
  return best.empty() ? whole : best;
}

}  // namespace ResultPlacement
