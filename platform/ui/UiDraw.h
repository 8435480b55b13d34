#pragma once
// What the UI pass draws: quads in screen pixels, in drawing order, built from the laid-out
// elements. A renderer only has to draw the list; tests can read it without one.
#include <memory>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vec.h"
#include "platform/ui/UiLayout.h"

namespace platform {

class Font;
class Picture;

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
  Font* font = nullptr;  // owner of the atlas pages glyph quads refer to
  int textElements = 0, skippedTexts = 0;
  void Clear() {
    quads.clear();
    textElements = skippedTexts = 0;
  }
};

// A text or icon inside a button that is not interactable is drawn at this share of its
// alpha; the button's own image shows its disabled colour instead.
constexpr float kDimmedAlpha = 0.45f;

// Appends the quads of every shown gradient, image and text of `order` to `out`. Texts
// are skipped (and counted) when no font is available.
void BuildUiDrawList(const std::vector<UiElement>& order, Font* font, UiDrawList& out);

}  // namespace platform
