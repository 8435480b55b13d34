#pragma once
// Where the result (verdict, score and stars, Next or Retry) goes so that it does not
// cover the arrangement being judged: the arrangement's bounds on screen, and a choice among
// places for the result's widgets moved together (under the top bar, at the bottom where
// they are authored, low against the bottom, or, on a wide screen, at either side), the
// first that is clear of the arrangement, else the one that covers least of it.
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

}  // namespace ResultPlacement
