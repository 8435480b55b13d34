#include "platform/ui/UiLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Scene.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiRect.h"

namespace platform {

namespace {

Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }

// The node's local turn and scale seen on the screen plane: the X and Y columns of its
// rotation, flattened, times the scale.
UiTransform LocalTurnAndScale(const SceneNode& node, Vec2 pivotPos) {
  Quat q = node.LocalRotation();
  Vec3 s = node.LocalScale();
  Vec3 cx = q * Vec3{1, 0, 0}, cy = q * Vec3{0, 1, 0};
  return {cx.x * s.x, cx.y * s.x, cy.x * s.y, cy.y * s.y, pivotPos.x, pivotPos.y};
}

struct Walker {
  std::vector<UiElement>* order;

  void Visit(SceneObject& o, const UiTransform& parentToScreen, Vec2 pmin, Vec2 pmax, UiRect* parentRect,
             bool dimmed) {
    if (!o.ActiveInHierarchy() || o.IsDestroyRequested()) return;
    if (auto* b = o.GetComponent<UiButton>(); b && !b->Interactable()) dimmed = true;
    UiRect* rect = o.GetComponent<UiRect>();
    UiTransform toScreen = parentToScreen;
    Vec2 lmin = pmin, lmax = pmax;
    if (rect) {
      Vec2 span = pmax - pmin;
      Vec2 amin = pmin + Mul(span, rect->AnchorMin);
      Vec2 amax = pmin + Mul(span, rect->AnchorMax);
      Vec2 size = (amax - amin) + rect->Size;
      Vec2 pivotPos = amin + Mul(amax - amin, rect->Pivot) + rect->AnchoredPosition;
      toScreen = parentToScreen * LocalTurnAndScale(o.Node(), pivotPos);
      lmin = Mul(rect->Pivot, size) * -1.0f;
      lmax = Mul(Vec2{1, 1} - rect->Pivot, size);
      rect->SetPlacement(toScreen, lmin, lmax);
    }
    if (order) order->push_back({&o, rect ? rect : parentRect, rect != nullptr, dimmed});
    for (SceneNode* child : o.Node().Children()) Visit(child->Object(), toScreen, lmin, lmax, rect ? rect : parentRect, dimmed);
  }
};

}  // namespace

float UiLayout::CanvasScale(const UiCanvas& canvas, Vec2 screen) {
  Vec2 ref = canvas.ReferenceResolution;
  if (!(ref.x > 0) || !(ref.y > 0) || !(screen.x > 0) || !(screen.y > 0)) return 1.0f;
  float m = std::clamp(canvas.MatchHeight, 0.0f, 1.0f);
  float logW = std::log2(screen.x / ref.x), logH = std::log2(screen.y / ref.y);
  float s = std::exp2(logW + (logH - logW) * m);
  return std::isfinite(s) && s > 0 ? s : 1.0f;
}

void UiLayout::Run(Scene& scene, Vec2 screen, std::vector<UiElement>* order) {
  if (order) order->clear();
  // Kept from frame to frame (main thread only): a steady frame allocates nothing here.
  static std::vector<UiCanvas*> canvases, roots;
  scene.FindComponents(canvases);
  roots.clear();
  for (UiCanvas* c : canvases) {
    if (!c->IsActiveAndEnabled()) continue;
    const SceneNode* parent = c->Node().Parent();
    if (parent && parent->Object().GetComponentInParent<UiCanvas>()) continue;  // nested: an element
    roots.push_back(c);
  }
  // Stable by SortOrder, in place: std::stable_sort would take a buffer every frame, and
  // there are only ever a few canvases.
  for (size_t i = 1; i < roots.size(); ++i)
    for (size_t j = i; j > 0 && roots[j]->SortOrder < roots[j - 1]->SortOrder; --j) std::swap(roots[j], roots[j - 1]);

  Walker walker{order};
  for (UiCanvas* canvas : roots) {
    SceneObject& o = canvas->GetObject();
    UiRect* rect = o.GetComponent<UiRect>();
    if (!rect) rect = o.AddComponent<UiRect>();
    float s = CanvasScale(*canvas, screen);
    Vec3 scale{s, s, 1};
    if (o.Node().LocalScale() != scale) o.Node().SetLocalScale(scale);
    rect->AnchorMin = rect->AnchorMax = {0, 0};
    rect->AnchoredPosition = Mul(rect->Pivot, screen) / s;
    rect->Size = screen / s;
    UiTransform toScreen{s, 0, 0, s, rect->Pivot.x * screen.x, rect->Pivot.y * screen.y};
    Vec2 lmin = Mul(rect->Pivot, rect->Size) * -1.0f;
    Vec2 lmax = Mul(Vec2{1, 1} - rect->Pivot, rect->Size);
    rect->SetPlacement(toScreen, lmin, lmax);
    bool dimmed = false;
    if (auto* b = o.GetComponent<UiButton>(); b && !b->Interactable()) dimmed = true;
    if (order) order->push_back({&o, rect, true, dimmed});
    for (SceneNode* child : o.Node().Children()) walker.Visit(child->Object(), toScreen, lmin, lmax, rect, dimmed);
  }
}

}  // namespace platform
