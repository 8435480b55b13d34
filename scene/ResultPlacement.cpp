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

platform::Vec2 ChooseOffset(platform::ScreenRect group, platform::Vec2 canvas, std::optional<platform::ScreenRect> avoid,
                            float topBar) {
  constexpr float kMargin = 24;
  const platform::Vec2 size = group.Size();
  const float middleX = canvas.x / 2 - (group.min.x + group.max.x) / 2;
  // Each place as an offset from where the group is authored (the bottom, in the middle).
  // Nothing to keep clear of: where it is authored.
  if (!avoid) return {middleX, 0};
  // Above the arrangement first (arrangements stand on the floor, and a verdict over them
  // reads as theirs), then where authored, then low against the bottom.
  std::vector<platform::Vec2> places = {
      {middleX, canvas.y - topBar - group.max.y}, {middleX, 0}, {middleX, kMargin - group.min.y}};
  if (canvas.x - size.x * 2 - kMargin * 4 > 0 || canvas.x > canvas.y) {
    const float dy = (canvas.y - topBar - size.y) / 2 - group.min.y;
    places.push_back({kMargin - group.min.x, dy});
    places.push_back({canvas.x - kMargin - group.max.x, dy});
  }
  const platform::ScreenRect screen{{0, 0}, {canvas.x, canvas.y - topBar}};
  platform::Vec2 best = places.front();
  float bestCover = -1;
  for (const platform::Vec2& d : places) {
    const platform::ScreenRect at = Moved(group, d);
    const bool fits = at.min.x >= -0.5f && at.min.y >= -0.5f && at.max.x <= screen.max.x + 0.5f &&
                      at.max.y <= screen.max.y + 0.5f;
    if (!fits) continue;
    const float cover = avoid ? OverlapArea(at, *avoid) : 0;
    if (cover == 0) return d;
    if (bestCover < 0 || cover < bestCover) best = d, bestCover = cover;
  }
  return best;
}

}  // namespace ResultPlacement
