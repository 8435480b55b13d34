#pragma once
// Where the result (verdict, score and stars, Next or Retry) goes so that it does not
// cover the arrangement being judged: the arrangement's bounds on screen, and a choice among
// places for the result's widgets moved together (under the top bar, at the bottom where
// they are authored, low against the bottom, or, on a wide screen, at either side), the
// first that is clear of the arrangement, else (when the group is too large for any room
// left) its parts placed apart, else the one that covers least of it.
#include <algorithm>
#include <optional>
#include <vector>

#include "platform/math/Vec.h"
#include "platform/ui/UiRect.h"

namespace platform {
class SceneObject;
}

namespace ResultPlacement {

// Screen bounds (pixels) of everything drawn under `roots` that shows; empty when nothing.
std::optional<platform::ScreenRect> ScreenBoundsOf(const std::vector<platform::SceneObject*>& roots);

// The offset (canvas units) to move a group whose authored bounds are `group` (canvas
// units, origin at the canvas's bottom-left) by, on a canvas of `canvas` units, so that it
// stays below the top `topBar` units and keeps clear of `avoid` (canvas units).
platform::Vec2 ChooseOffset(platform::ScreenRect group, platform::Vec2 canvas, std::optional<platform::ScreenRect> avoid,
                            float topBar);

// Where a part of a group goes: moved by `offset` (canvas units) and scaled by `scale`
// about its centre.
struct PartPlace {
  platform::Vec2 offset;
  float scale = 1;
};
// Parts are never made smaller than this (their labels would be too small to read).
constexpr float kSmallestScale = 0.7f;

// The same for a group made of parts (each in the group's canvas units, the widgets of a
// part sharing one centre): one offset for all when one place keeps the whole group clear,
// else each part in its own room, clear of the arrangement and of the others, at its own
// size or down to kSmallestScale (so a panel and a verdict too tall together for the room
// above or below a tall arrangement take one room each). Where no way is clear, the whole
// group where it covers least.
// `keepClear` holds the arrangement and whatever else must stay seen (a panel of the top
// bar that reaches lower than the bar), in canvas units.
std::vector<PartPlace> PlaceParts(const std::vector<platform::ScreenRect>& parts, platform::Vec2 canvas,
                                  const std::vector<platform::ScreenRect>& keepClear, float topBar);

}  // namespace ResultPlacement
