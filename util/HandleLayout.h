#pragma once
// Where the on-screen handles of a mode's pieces stand, in screen pixels (origin at the
// bottom-left), so that a finger can tell them apart: both modes ask it every frame.
//
// - Each piece's own handle (the stage's centre handle, the puzzle's move handle) stays on
//   the piece's centre, at its authored size, smaller where another piece's centre is
//   nearer than that (half the distance, so that neither covers the other's centre nor
//   touches the other's handle), never below a finger's width. Centres closer than a
//   finger: the two keep a finger's width and overlap (nothing else can stay on both
//   centres); the piece touched last goes beneath the others, so that pressing there again
//   takes the other one.
// - A turning handle keeps its authored distance and direction from its piece while that
//   place is clear: on the screen, off the top bar and the answer panel, off every other
//   handle and every piece's centre. Otherwise it goes round its piece (30° steps, the
//   nearer way first) and reaches further out (1.25, 1.5 times), the cheapest clear place
//   first (a step of 30° costs as much as a quarter more reach). A clear place it already
//   stands in is kept, so it does not wander while the pieces move. When no place is
//   clear it takes the one on the screen that touches the fewest handles and centres,
//   nearest its authored place.
// The handle keeps pointing the way it turns its piece: a handle set round by an offset
// turns the piece to where the finger is less that offset (the callers do that sum).
#include <cstddef>
#include <optional>
#include <vector>

#include "platform/math/Vec.h"
#include "platform/ui/UiRect.h"

namespace HandleLayout {

struct Circle {
  platform::Vec2 centre;
  float radius = 0;
};

// What every handle keeps clear of.
struct Room {
  platform::ScreenRect screen;
  std::vector<platform::ScreenRect> keepClear;  // the top bar, the answer panel
};

// A turning handle's place: turned `offsetDegrees` counter-clockwise round its piece from
// its authored direction, at `reach` pixels from the piece's centre.
struct TurnPlace {
  float offsetDegrees = 0;
  float reach = 0;
};

// The unit direction of an angle counted counter-clockwise from screen up.
platform::Vec2 Direction(float degrees);
// The angle (counter-clockwise from screen up, -180..180) of a direction; 0 for none.
float AngleOf(platform::Vec2 v);

// The radius of each piece's own handle, in the order of `centres`, into `radii`; `byX` is
// scratch. Both keep their capacity from frame to frame.
void OwnRadii(const std::vector<platform::Vec2>& centres, float authored, float least, std::vector<float>& radii,
              std::vector<size_t>& byX);

// How many of `handles`, `centres`, the room's bars and its edge a handle at `at` touches.
int Conflicts(const Circle& at, const std::vector<Circle>& handles, const std::vector<platform::Vec2>& centres,
              const Room& room);

// The place of a turning handle of `radius` whose piece's centre is `origin` and whose
// authored direction on screen is `degrees` at `reach`; `keep` is its place now, if any.
TurnPlace PlaceTurn(platform::Vec2 origin, float degrees, float reach, float radius, const std::vector<Circle>& handles,
                    const std::vector<platform::Vec2>& centres, const Room& room, std::optional<TurnPlace> keep);

}  // namespace HandleLayout
