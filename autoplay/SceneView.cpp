/*
 * Looks objects up by path and answers what shows on the screen by reading one component of what
 * it found. Rectangles come from the layout pass already made, while HitAt runs a pass of its own
 * at the first call and keeps the resulting order in the view. After that first call a view no
 * longer follows the scene, so a later look needs a new view.
 */
#include "autoplay/SceneView.h"

#include <algorithm>

#include "platform/app/Engine.h"
#include "platform/camera/Camera.h"
#include "platform/core/Screen.h"
#include "platform/ui/UiEvents.h"
#include "platform/ui/UiButton.h"

namespace autoplay {

namespace {
constexpr const char* kGaugeMask = "UI/Ingame/OBJ_Gauge/RTF_GaugeMask";
constexpr float kGaugeWidth = 400;  // the width of a full gauge in the in-game screen
}  // namespace

platform::SceneObject* SceneView::Find(const std::string& path) const {
  // "UI/Ingame/HUDRoot" splits into the root "UI" and the rest "Ingame/HUDRoot"; a path without a
  // slash is all root.
  std::string root = path.substr(0, path.find('/'));
  std::string rest = path.size() > root.size() ? path.substr(root.size() + 1) : std::string();
  const auto& objects = _scene.Objects();
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
    platform::SceneObject* o = it->get();
    if (o->Node().Parent() || o->IsDestroyRequested() || o->Name() != root) continue;
    if (rest.empty()) return o;
    platform::SceneNode* n = o->Node().Find(rest);
    // A root of the right name that lacks the child does not end the search: an older root of that
    // name may still have it.
    if (n && !n->Object().IsDestroyRequested()) return &n->Object();
  }
  return nullptr;
}

bool SceneView::Shows(const std::string& path) const {
  platform::SceneObject* o = Find(path);
  return o && o->ActiveInHierarchy();
}

platform::ScreenRect SceneView::RectOf(const platform::SceneObject* o) {
  if (!o || !o->ActiveInHierarchy()) return {};
  auto* r = o->GetComponent<platform::UiRect>();
  return r ? r->OnScreen() : platform::ScreenRect{};
}

platform::ScreenRect SceneView::RectOf(const std::string& path) const { return RectOf(Find(path)); }

bool SceneView::Pressable(const std::string& path) const {
  platform::SceneObject* o = Find(path);
  auto* b = o && o->ActiveInHierarchy() ? o->GetComponent<platform::UiButton>() : nullptr;
  return b && b->Interactable() && RectOf(o).Size().x > 0;
}

platform::Vec2 SceneView::ToScreen(platform::Vec3 world) {
  platform::Camera* camera = platform::Camera::Main();
  // Without a main camera each point comes out as (0, 0), so distances between points are 0 as
  // well.
  if (!camera) return {};
  platform::Vec3 p = camera->WorldToScreenPoint(world);
  return {p.x, p.y};
}

float SceneView::Gauge() const {
  platform::SceneObject* o = Find(kGaugeMask);
  auto* r = o ? o->GetComponent<platform::UiRect>() : nullptr;
  // A fill 100 wide reads as 0.25; a missing mask reads as 0, like an empty gauge.
  return r ? std::clamp(r->Size.x / kGaugeWidth, 0.0f, 1.0f) : 0.0f;
}

platform::Vec2 SceneView::ScreenSize() const {
  const platform::Screen& screen = _scene.GetEngine().GetScreen();
  return {static_cast<float>(screen.Width()), static_cast<float>(screen.Height())};
}

platform::SceneObject* SceneView::HitAt(platform::Vec2 p) const {
  // The same layout the frame's own pass makes of the same scene; it changes nothing.
  if (!_laidOut) _scene.GetEngine().Layout().Run(_scene, ScreenSize(), &_order);
  _laidOut = true;
  return platform::UiEvents::HitTest(_order, p);
}

}  // namespace autoplay
