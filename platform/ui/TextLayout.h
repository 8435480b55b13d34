#pragma once
// Places the glyphs of rich-text runs inside a box: lines break at '\n' and, when a line
// would run past the box's width, at the last space before it (a single longer word runs
// over); lines and the block are aligned as the label asks. Precomposed Hangul needs no
// shaping, so one glyph per code point; Latin pairs are kerned as the font says.
#include <string>
#include <unordered_map>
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

// The glyphs of each label as last laid out, kept while the label is drawn: a label is
// parsed and laid out again only when its text, colour, size, box, alignment or mark-up
// flag changed, or the font dropped its glyphs, so a steady screen lays out nothing.
class TextLayoutCache {
 public:
  // The glyphs of `text` (its base colour already dimmed as drawn) at `pixelSize` in the box.
  const std::vector<PlacedGlyph>& Layout(const UiText& text, Font& font, Color base, int pixelSize, Vec2 boxMin,
                                         Vec2 boxMax);
  // Call once per built list: forgets the labels not asked for since the last call.
  void EndFrame();
  size_t Size() const { return _entries.size(); }
  // Layouts made (not found kept) since the cache was made.
  uint64_t Misses() const { return _misses; }

 private:
  struct Entry {
    std::string text;
    Color base;
    bool rich = true;
    int pixelSize = 0;
    Vec2 boxMin, boxMax;
    TextAlign align = TextAlign::MiddleCenter;
    const Font* font = nullptr;
    uint64_t generation = 0;
    bool used = false;
    std::vector<PlacedGlyph> glyphs;
  };
  std::unordered_map<const UiText*, Entry> _entries;
  std::vector<TextRun> _runs;
  uint64_t _misses = 0;
};

}  // namespace platform
