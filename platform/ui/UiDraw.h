#pragma once
// The UI's draw list (platform/render/DrawList.h), built from the laid-out elements.
#include <vector>

#include "platform/render/DrawList.h"
#include "platform/ui/UiLayout.h"

namespace platform {

class Font;
class TextLayoutCache;

// A text or icon inside a button that is not interactable is drawn at this share of its
// alpha; the button's own image shows its disabled colour instead.
constexpr float kDimmedAlpha = 0.45f;

// Appends the quads of every shown gradient, image and text of `order` to `out`. Texts
// are skipped (and counted) when no font is available. With a cache, a label is laid out
// only when it changed (the frame services keep one).
void BuildUiDrawList(const std::vector<UiElement>& order, Font* font, UiDrawList& out,
                     TextLayoutCache* cache = nullptr);

}  // namespace platform
