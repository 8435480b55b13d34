#pragma once
// Places the glyphs of rich-text runs inside a box: lines break at '\n' and, when a line
// would run past the box's width, at the last space before it (a single longer word runs
// over); lines and the block are aligned as the label asks. Precomposed Hangul needs no
// shaping, so one glyph per code point; Latin pairs are kerned as the font says.
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vec.h"
#include "platform/ui/RichText.h"
#include "platform/ui/UiText.h"

namespace platform {

class Font;

struct PlacedGlyph {
  Vec2 min, max;  // pixels in the box's space, y up
  int page = -1;
  int u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas pixels, rows from the top
  Color color;
};

// Box corners in pixels (y up). Pen positions stay on whole pixels so hinted glyphs stay
// sharp when the box itself sits on whole pixels.
void LayoutText(Font& font, const std::vector<TextRun>& runs, int pixelSize, Vec2 boxMin, Vec2 boxMax,
                TextAlign align, std::vector<PlacedGlyph>& out);

}  // namespace platform
