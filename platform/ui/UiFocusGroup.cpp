/*
 * Moves a keyboard focus between buttons and presses the focused one. Dispatch finds the topmost
 * group, gathers the usable buttons under it with their screen centres, and then either sends a
 * press and release through UiEvents or scores the buttons in the arrow's direction and calls
 * Focus. Focus records the choice and moves the marker along. The centres come from the placed
 * rectangles, so the layout must have run first.
 */
#include "platform/ui/UiFocusGroup.h"

#include <cmath>

#include "platform/scene/SceneObject.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiShortcut.h"

namespace platform {

POISE_COMPONENT(UiFocusGroup);

namespace {

// The root counts as within itself; a null object is within nothing.
bool Within(const SceneObject* o, const SceneObject& root) {
  for (const SceneNode* n = o ? &o->Node() : nullptr; n; n = n->Parent())
    if (&n->Object() == &root) return true;
  return false;
}

struct Candidate {
  UiButton* button;
  Vec2 centre;
};

Vec2 Direction(Key key) {
  switch (key) {
    case Key::Left: return {-1, 0};
    case Key::Right: return {1, 0};
    case Key::Up: return {0, 1};  // screen pixels grow upwards
    case Key::Down: return {0, -1};
    default: return {0, 0};
  }
}

}  // namespace

void UiFocusGroup::Focus(UiButton* button) {
  _focused = button;
  SceneObject* marker = Marker.Get();
  if (!marker) return;
  if (button) {
    marker->Node().SetParent(&button->GetObject().Node(), false);
    // Last among its siblings, the marker is drawn over the button's other children.
    marker->Node().SetAsLastSibling();
    marker->SetActive(true);
  } else {
    marker->SetActive(false);
    marker->Node().SetParent(&GetObject().Node(), false);
  }
}

void UiFocusGroup::OnDisable() {
  if (_focused) Focus(nullptr);
}

bool UiFocusGroup::Dispatch(const std::vector<UiElement>& order, UiEvents& events, Key key) {
  UiFocusGroup* group = nullptr;
  // Backwards through the drawing order, so the group drawn last is found first.
  for (auto it = order.rbegin(); it != order.rend() && !group; ++it) {
    SceneObject* o = it->object;
    if (!o->ActiveInHierarchy() || o->IsDestroyRequested()) continue;
    if (auto* g = o->GetComponent<UiFocusGroup>(); g && g->Enabled()) group = g;
  }
  if (!group) return false;
  std::vector<Candidate> candidates;
  for (const UiElement& e : order) {
    if (!e.ownRect || e.object->IsDestroyRequested() || !e.object->ActiveInHierarchy()) continue;
    auto* button = e.object->GetComponent<UiButton>();
    if (!button || !button->Interactable() || !Within(e.object, group->GetObject())) continue;
    candidates.push_back({button, e.rect->OnScreen().Center()});
  }
  // Stays null when the focused button is hidden or not interactable, so the next arrow starts
  // again from the first candidate. It points into candidates, which must not grow from here on.
  const Candidate* focused = nullptr;
  for (const Candidate& c : candidates)
    if (c.button == group->Focused()) focused = &c;

  if (key == Key::Enter || key == Key::Space) {
    if (!focused) return false;
    // What a finger at the centre would touch: the focused button (or one inside it).
    SceneObject* hit = UiEvents::HitTest(order, focused->centre);
    // Something else covers the centre: nothing is pressed, yet the key still counts as taken.
    if (!hit || !Within(hit, focused->button->GetObject())) return true;
    events.PointerDown(order, UiShortcut::kPointerId, focused->centre);
    events.PointerUp(UiShortcut::kPointerId, focused->centre);
    return true;
  }
  const Vec2 dir = Direction(key);
  if (dir.x == 0 && dir.y == 0) return false;
  if (!focused) {
    if (!candidates.empty()) group->Focus(candidates.front().button);
    return true;
  }
  const Candidate* best = nullptr;
  float bestScore = 0;
  for (const Candidate& c : candidates) {
    const Vec2 d = c.centre - focused->centre;
    const float ahead = d.x * dir.x + d.y * dir.y;
    // Skips the focused button itself, at distance 0, and those level with it or behind.
    if (ahead <= 1) continue;
    const float aside = std::fabs(d.x * dir.y - d.y * dir.x);
    // Within 45 degrees of the arrow: a button far off to the side is not "to the right".
    if (aside > ahead) continue;
    // Sideways distance costs double. For the right arrow, a button at (100, 0) scores 100 and one
    // at (60, 30) scores 60 + 60 = 120, so the straight one wins though it is farther. On a tie
    // the one drawn earlier stays.
    const float score = ahead + 2 * aside;
    if (!best || score < bestScore) best = &c, bestScore = score;
  }
  if (best) group->Focus(best->button);
  return true;
}

}  // namespace platform
