#include "platform/ui/UiLayout.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/scene/Scene.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiRect.h"

namespace platform {

namespace {

Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }

// The node's local turn and scale seen on the screen plane: the X and Y columns of its
// rotation, flattened, times the scale.
UiTransform LocalTurnAndScale(Quat q, Vec3 s, Vec2 pivotPos) {
  Vec3 cx = q * Vec3{1, 0, 0}, cy = q * Vec3{0, 1, 0};
  return {cx.x * s.x, cx.y * s.x, cy.x * s.y, cy.y * s.y, pivotPos.x, pivotPos.y};
}

// Whether two floats hold the same bits (a NaN equals itself, 0 differs from -0): equal
// inputs then stand for the very result computed from them before. Compared a float at a
// time, never as one wide block: a block just written float by float and read back wide
// stalls on every element.
bool Same(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
bool Same(Vec2 a, Vec2 b) { return Same(a.x, b.x) & Same(a.y, b.y); }
bool Same(Vec3 a, Vec3 b) { return Same(a.x, b.x) & Same(a.y, b.y) & Same(a.z, b.z); }
bool Same(Quat a, Quat b) { return Same(a.x, b.x) & Same(a.y, b.y) & Same(a.z, b.z) & Same(a.w, b.w); }
bool Same(const UiTransform& a, const UiTransform& b) {
  return Same(a.a, b.a) & Same(a.b, b.b) & Same(a.c, b.c) & Same(a.d, b.d) & Same(a.tx, b.tx) & Same(a.ty, b.ty);
}

// What an element's placement is made of, besides its parent's.
struct RectInputs {
  Vec2 anchorMin, anchorMax, pivot, anchoredPosition, size;
  Quat turn;
  Vec3 scale;
};

bool Same(const RectInputs& in, const UiRect& rect, const SceneNode& node) {
  return Same(in.anchorMin, rect.AnchorMin) & Same(in.anchorMax, rect.AnchorMax) & Same(in.pivot, rect.Pivot) &
         Same(in.anchoredPosition, rect.AnchoredPosition) & Same(in.size, rect.Size) &
         Same(in.turn, node.LocalRotation()) & Same(in.scale, node.LocalScale());
}

// A placement as handed to the children: the map to the screen and the rectangle in the
// element's own space.
struct Placement {
  UiTransform toScreen;
  Vec2 min, max;
  bool operator==(const Placement& o) const { return Same(toScreen, o.toScreen) & Same(min, o.min) & Same(max, o.max); }
};

// One shown object under a root canvas, in drawing order, with what its placement was
// last made from.
struct Entry {
  SceneObject* object = nullptr;
  UiRect* rect = nullptr;      // its own, or null for a plain group
  UiRect* drawRect = nullptr;  // its own, or the one it takes from above
  UiButton* button = nullptr;
  int parent = -1;  // entry index; -1 under the canvas itself
  RectInputs inputs{};
  Placement placement{};
  unsigned placementCount = 0;  // the rectangle's count after the layout placed it
  bool placed = false;
  // This pass.
  bool changed = false;
  bool dimmed = false;
};

constexpr size_t kAhead = 6;

void Prefetch(const Entry& e) {
  const char* node = reinterpret_cast<const char*>(&e.object->Node());
  __builtin_prefetch(node);
  __builtin_prefetch(node + 64);
  if (const char* rect = reinterpret_cast<const char*>(e.rect)) {
    __builtin_prefetch(rect);
    __builtin_prefetch(rect + 64);
  }
}

struct Root {
  UiCanvas* canvas = nullptr;
  UiRect* rect = nullptr;
  UiButton* button = nullptr;
  size_t begin = 0, end = 0;  // its entries
  Placement placement{};
  bool changed = false;
};

// The scene's shown UI trees, kept while the scene's shape stays the same (main thread
// only, like the scratch lists it replaces; a steady frame allocates nothing here).
struct TreeParts {
  uint64_t version = 0;  // the scene's StructureVersion when built; versions are unique
  std::vector<Root> roots;  // in the order the scene lists them
  std::vector<size_t> sorted;
  std::vector<Entry> entries;
  std::vector<UiCanvas*> canvases;

  void Add(SceneObject& o, int parent, UiRect* parentRect) {
    if (!o.ActiveInHierarchy() || o.IsDestroyRequested()) return;
    Entry e;
    e.object = &o;
    e.rect = o.GetComponent<UiRect>();
    e.drawRect = e.rect ? e.rect : parentRect;
    e.button = o.GetComponent<UiButton>();
    e.parent = parent;
    const int self = static_cast<int>(entries.size());
    entries.push_back(e);
    for (SceneNode* child : o.Node().Children()) Add(child->Object(), self, e.drawRect);
  }

  void Build(Scene& scene) {
    scene.FindComponents(canvases);
    roots.clear();
    entries.clear();
    for (UiCanvas* c : canvases) {
      if (!c->IsActiveAndEnabled()) continue;
      const SceneNode* parent = c->Node().Parent();
      if (parent && parent->Object().GetComponentInParent<UiCanvas>()) continue;  // nested: an element
      SceneObject& o = c->GetObject();
      Root r;
      r.canvas = c;
      r.rect = o.GetComponent<UiRect>();
      if (!r.rect) r.rect = o.AddComponent<UiRect>();
      r.button = o.GetComponent<UiButton>();
      r.begin = entries.size();
      for (SceneNode* child : o.Node().Children()) Add(child->Object(), -1, r.rect);
      r.end = entries.size();
      roots.push_back(r);
    }
    version = scene.StructureVersion();  // after the rectangles added above
  }

  // Places an element from its parent's placement, unless nothing it is made of changed.
  void Place(Entry& e, const Placement& parent, bool parentChanged) {
    if (!e.rect) {  // a plain group takes its parent's rectangle
      e.placement = parent;
      e.changed = parentChanged;
      return;
    }
    UiRect& rect = *e.rect;
    const SceneNode& node = e.object->Node();
    e.changed = false;
    if (e.placed && !parentChanged && rect.PlacementCount() == e.placementCount && Same(e.inputs, rect, node)) return;
    const RectInputs in{rect.AnchorMin, rect.AnchorMax,       rect.Pivot,
                        rect.AnchoredPosition, rect.Size, node.LocalRotation(), node.LocalScale()};
    Vec2 span = parent.max - parent.min;
    Vec2 amin = parent.min + Mul(span, in.anchorMin);
    Vec2 amax = parent.min + Mul(span, in.anchorMax);
    Vec2 size = (amax - amin) + in.size;
    Vec2 pivotPos = amin + Mul(amax - amin, in.pivot) + in.anchoredPosition;
    Placement p;
    p.toScreen = parent.toScreen * LocalTurnAndScale(in.turn, in.scale, pivotPos);
    p.min = Mul(in.pivot, size) * -1.0f;
    p.max = Mul(Vec2{1, 1} - in.pivot, size);
    e.changed = !e.placed || !(p == e.placement);
    rect.SetPlacement(p.toScreen, p.min, p.max);
    e.inputs = in;
    e.placement = p;
    e.placementCount = rect.PlacementCount();
    e.placed = true;
  }

  void PlaceRoot(Root& r, Vec2 screen) {
    UiCanvas& canvas = *r.canvas;
    SceneObject& o = canvas.GetObject();
    UiRect& rect = *r.rect;
    float s = UiLayout::CanvasScale(canvas, screen);
    Vec3 scale{s, s, 1};
    if (o.Node().LocalScale() != scale) o.Node().SetLocalScale(scale);
    rect.AnchorMin = rect.AnchorMax = {0, 0};
    rect.AnchoredPosition = Mul(rect.Pivot, screen) / s;
    rect.Size = screen / s;
    Placement p;
    p.toScreen = {s, 0, 0, s, rect.Pivot.x * screen.x, rect.Pivot.y * screen.y};
    p.min = Mul(rect.Pivot, rect.Size) * -1.0f;
    p.max = Mul(Vec2{1, 1} - rect.Pivot, rect.Size);
    // The rectangle as it stands is compared, so a placement set by hand is put right.
    const Placement now{rect.ScreenTransform(), rect.LocalMin(), rect.LocalMax()};
    r.changed = !(p == r.placement);
    if (!(p == now)) rect.SetPlacement(p.toScreen, p.min, p.max);
    r.placement = p;
  }
};

}  // namespace

// What the last pass built and placed, kept for the next one.
struct UiLayout::Tree : TreeParts {};

UiLayout::UiLayout() : _tree(std::make_unique<Tree>()) {}
UiLayout::~UiLayout() = default;

float UiLayout::CanvasScale(const UiCanvas& canvas, Vec2 screen) {
  Vec2 ref = canvas.ReferenceResolution;
  if (!(ref.x > 0) || !(ref.y > 0) || !(screen.x > 0) || !(screen.y > 0)) return 1.0f;
  if (canvas.FitUpright && screen.y > screen.x) {
    const float s = std::min(screen.x / ref.x, screen.y / ref.y);
    return std::isfinite(s) && s > 0 ? s : 1.0f;
  }
  float m = std::clamp(canvas.MatchHeight, 0.0f, 1.0f);
  float logW = std::log2(screen.x / ref.x), logH = std::log2(screen.y / ref.y);
  float s = std::exp2(logW + (logH - logW) * m);
  return std::isfinite(s) && s > 0 ? s : 1.0f;
}

void UiLayout::Run(Scene& scene, Vec2 screen, std::vector<UiElement>* order) {
  if (order) order->clear();
  Tree& tree = *_tree;
  if (tree.version != scene.StructureVersion()) tree.Build(scene);

  // Stable by SortOrder, from the scene's order each time (the field may change any
  // frame), in place: std::stable_sort would take a buffer, and there are only a few.
  tree.sorted.clear();
  for (size_t i = 0; i < tree.roots.size(); ++i) tree.sorted.push_back(i);
  for (size_t i = 1; i < tree.sorted.size(); ++i)
    for (size_t j = i; j > 0 && tree.roots[tree.sorted[j]].canvas->SortOrder <
                                    tree.roots[tree.sorted[j - 1]].canvas->SortOrder;
         --j)
      std::swap(tree.sorted[j], tree.sorted[j - 1]);

  for (size_t index : tree.sorted) {
    Root& r = tree.roots[index];
    tree.PlaceRoot(r, screen);
    const bool canvasDimmed = r.button && !r.button->Interactable();
    if (order) order->push_back({&r.canvas->GetObject(), r.rect, true, canvasDimmed});
    for (size_t i = r.begin; i < r.end; ++i) {
      // What an entry is compared with lies in its rectangle and its node, two objects
      // apart in memory for each of hundreds of entries: asked for a few entries ahead, they
      // arrive while the ones before are weighed.
      if (i + kAhead < r.end) Prefetch(tree.entries[i + kAhead]);
      Entry& e = tree.entries[i];
      const bool under = e.parent >= 0;
      const Entry* p = under ? &tree.entries[static_cast<size_t>(e.parent)] : nullptr;
      tree.Place(e, p ? p->placement : r.placement, p ? p->changed : r.changed);
      e.dimmed = (p ? p->dimmed : canvasDimmed) || (e.button && !e.button->Interactable());
      if (order) order->push_back({e.object, e.drawRect, e.rect != nullptr, e.dimmed});
    }
  }
}

}  // namespace platform
