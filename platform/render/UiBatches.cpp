#include "platform/render/UiBatches.h"

#include <algorithm>

namespace platform {

namespace {

struct Box {
  float x0, y0, x1, y1;
  bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  void Add(const Box& o) {
    x0 = std::min(x0, o.x0);
    y0 = std::min(y0, o.y0);
    x1 = std::max(x1, o.x1);
    y1 = std::max(y1, o.y1);
  }
};

// A pixel wider on every side: a picture is drawn a pixel past its corners, where its
// edge fades out (GlUiPass).
Box BoxOf(const UiQuad& q) {
  Box b{q.pos[0].x, q.pos[0].y, q.pos[0].x, q.pos[0].y};
  for (const Vec2& p : q.pos) b.Add({p.x, p.y, p.x, p.y});
  return {b.x0 - 1, b.y0 - 1, b.x1 + 1, b.y1 + 1};
}

// How far back a quad looks for a draw to join: enough for any screen's layering, and a
// bound on the work for a list of thousands of glyphs.
constexpr size_t kLookBack = 16;

}  // namespace

void BatchUiQuads(const std::vector<UiQuad>& quads, const std::vector<UiBatchKey>& keys, std::vector<UiBatch>& out) {
  // The lists of the last call keep their room for this one: a steady screen batches
  // without allocating.
  static thread_local std::vector<std::vector<uint32_t>> spare;
  static thread_local std::vector<Box> boxes, bounds;  // of each quad, of each batch
  for (UiBatch& b : out) {
    b.quads.clear();
    spare.push_back(std::move(b.quads));
  }
  out.clear();
  boxes.resize(quads.size());
  bounds.clear();
  for (size_t i = 0; i < quads.size(); ++i) {
    boxes[i] = BoxOf(quads[i]);
    size_t target = out.size();
    for (size_t n = 0, b = out.size(); b-- > 0 && n < kLookBack; ++n) {
      if (out[b].key == keys[i]) {
        target = b;
        break;
      }
      // Drawn after the candidates before it: moving past it must not change what shows.
      bool blocks = false;
      if (bounds[b].Overlaps(boxes[i]))
        for (uint32_t j : out[b].quads) blocks = blocks || boxes[j].Overlaps(boxes[i]);
      if (blocks) break;
    }
    if (target == out.size()) {
      out.push_back({keys[i], {}});
      if (!spare.empty()) {
        out.back().quads = std::move(spare.back());
        spare.pop_back();
      }
      bounds.push_back(boxes[i]);
    }
    out[target].quads.push_back(static_cast<uint32_t>(i));
    bounds[target].Add(boxes[i]);
  }
}

}  // namespace platform
