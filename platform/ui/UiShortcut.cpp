/*
 * Walks the drawing order backwards for a shortcut that lists the key, then probes the centre of
 * its element with the pointers' own hit-test. A shortcut that cannot act is passed over, so one
 * drawn lower may still take the key.
 */
#include "platform/ui/UiShortcut.h"

#include <algorithm>

#include "platform/scene/SceneObject.h"
#include "platform/ui/UiRect.h"

namespace platform {

POISE_COMPONENT(UiShortcut);

namespace {
// An object counts as within itself; null is within nothing.
bool Within(const SceneObject* o, const SceneObject& root) {
  for (const SceneNode* n = o ? &o->Node() : nullptr; n; n = n->Parent())
    if (&n->Object() == &root) return true;
  return false;
}
}  // namespace

UiShortcut::Outcome UiShortcut::Dispatch(const std::vector<UiElement>& order, UiEvents& events, Key key) {
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    SceneObject* o = it->object;
    if (!o->ActiveInHierarchy() || o->IsDestroyRequested() || !it->rect) continue;
    auto* shortcut = o->GetComponent<UiShortcut>();
    if (!shortcut || !shortcut->Enabled()) continue;
    if (std::find(shortcut->Keys.begin(), shortcut->Keys.end(), key) == shortcut->Keys.end()) continue;
    // What a finger at the centre would touch: this element (or one inside it), or nothing.
    const Vec2 centre = it->rect->OnScreen().Center();
    SceneObject* hit = UiEvents::HitTest(order, centre);
    if (hit && !Within(hit, *o)) continue;
    if (shortcut->Action == ShortcutAction::Quit) return Outcome::Quit;
    // Quit was accepted above even with nothing hit, but a tap needs something to land on.
    if (!hit) continue;
    // Down and up come as a pair, so the key's pointer holds no press between calls.
    events.PointerDown(order, kPointerId, centre);
    events.PointerUp(kPointerId, centre);
    return Outcome::Pressed;
  }
  return Outcome::Nothing;
}

}  // namespace platform
