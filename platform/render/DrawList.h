#pragma once
// What the UI pass draws: quads in screen pixels, in drawing order. The UI room builds the
// list from its laid-out elements (platform/ui/UiDraw.h); a renderer only has to draw it,
// and tests can read it without one. Glyph quads refer to the pages of a GlyphAtlas, which
// the UI's font fills; the renderer sees the pages, never the font.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vec.h"

namespace platform {

class Picture;

// Square pages of 8-bit glyph coverage, rows from the top.
class GlyphAtlas {
 public:
  static constexpr int kPageSize = 512;
  virtual ~GlyphAtlas() = default;
  virtual int PageCount() const = 0;
  // kPageSize² bytes.
  virtual const uint8_t* PagePixels(int page) const = 0;
  // Bumped whenever a page's pixels change.
  virtual uint64_t PageVersion(int page) const = 0;
  // Bumped when every page was dropped: glyph positions from before are void.
  virtual uint64_t Generation() const = 0;
};

struct UiQuad {
  Vec2 pos[4];  // screen pixels: bottom-left, bottom-right, top-right, top-left
  Vec2 uv[4];   // 0..1, v = 0 at the top row of the picture or atlas page
  Color color;  // of the whole quad, or of its top edge when `gradient`
  Color bottomColor;  // of the bottom edge when `gradient`
  bool gradient = false;
  std::shared_ptr<Picture> picture;  // null: a plain colour, or a glyph when glyphPage >= 0
  int glyphPage = -1;

  Color BottomColor() const { return gradient ? bottomColor : color; }
};

struct UiDrawList {
  std::vector<UiQuad> quads;
  const GlyphAtlas* font = nullptr;  // owner of the atlas pages glyph quads refer to
  int textElements = 0, skippedTexts = 0;
  void Clear() {
    quads.clear();
    textElements = skippedTexts = 0;
  }
};

}  // namespace platform
