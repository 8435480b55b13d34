#pragma once
// Groups the UI pass's quads into as few draws as their order allows. Quads drawn later
// cover earlier ones only where they overlap, so a quad may join an earlier draw of the
// same kind (texture, blending) as long as nothing drawn in between overlaps it: a list
// of labels over plain panels becomes one draw of panels and one of glyphs, not one pair
// per label. A software renderer pays dearly for every draw it is handed.
#include <cstdint>
#include <vector>

#include "platform/render/DrawList.h"

namespace platform {

struct UiBatchKey {
  uint32_t texture = 0;  // 0: a plain colour
  bool blended = true;
  bool operator==(const UiBatchKey&) const = default;
};

struct UiBatch {
  UiBatchKey key;
  std::vector<uint32_t> quads;  // indices into the list, in drawing order
};

// `keys[i]` is the kind of quad i. Fills `out` with batches in drawing order.
void BatchUiQuads(const std::vector<UiQuad>& quads, const std::vector<UiBatchKey>& keys, std::vector<UiBatch>& out);

}  // namespace platform
