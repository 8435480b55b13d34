// Batching the UI pass's quads: as few draws as the order allows, and never a change in
// what shows, i.e. any two quads that overlap are still drawn in their listed order.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/render/UiBatches.h"

using namespace platform;

namespace {

// Corners run round the rectangle, so pos[0] holds the smallest x and y and pos[2] the largest as
// long as w and h are positive. The overlap test further down depends on that.
UiQuad Rect(float x, float y, float w, float h) {
  UiQuad q;
  q.pos[0] = {x, y};
  q.pos[1] = {x + w, y};
  q.pos[2] = {x + w, y + h};
  q.pos[3] = {x, y + h};
  return q;
}

// kPlain and kOpaque differ only in the flag, so they show that an equal first value is not enough
// to share a draw.
constexpr UiBatchKey kPlain{0, true}, kGlyphs{7, true}, kPicture{9, true}, kOpaque{0, false};

// Writes batches as text for comparing: commas between the quads of one draw, bars between draws,
// so "0,2 | 1" is quads 0 and 2 together, then quad 1.
std::string Shape(const std::vector<UiBatch>& batches) {
  std::string s;
  for (const UiBatch& b : batches) {
    if (!s.empty()) s += " | ";
    for (size_t k = 0; k < b.quads.size(); ++k) {
      if (k) s += ',';
      s += std::to_string(b.quads[k]);
    }
  }
  return s;
}

TEST(UiBatchesTest, QuadsJoinEarlierDrawsOfTheirKindOnlyPastWhatTheyDoNotOverlap) {
  struct Case {
    const char* name;
    std::vector<UiQuad> quads;
    std::vector<UiBatchKey> keys;
    std::string batches;
  };
  // In the first case quad 2 does not overlap quad 1, so it may join quad 0's draw, and quad 3
  // then joins quad 1's. In the stack, quad 2 lies on the picture drawn by quad 1; joining quad 0
  // would put it underneath, so it needs a third draw.
  const Case cases[] = {
      {"labels on panels side by side",
       {Rect(0, 0, 100, 50), Rect(10, 10, 20, 20), Rect(200, 0, 100, 50), Rect(210, 10, 20, 20), Rect(400, 0, 100, 50),
        Rect(410, 10, 20, 20)},
       {kPlain, kGlyphs, kPlain, kGlyphs, kPlain, kGlyphs},
       "0,2,4 | 1,3,5"},
      {"a stack keeps its layers",
       {Rect(0, 0, 100, 100), Rect(10, 10, 50, 50), Rect(20, 20, 10, 10)},
       {kPlain, kPicture, kPlain},
       "0 | 1 | 2"},
      {"one kind in a row is one draw",
       {Rect(0, 0, 10, 10), Rect(5, 5, 10, 10), Rect(8, 8, 10, 10)},
       {kGlyphs, kGlyphs, kGlyphs},
       "0,1,2"},
      {"blending apart from opaque",
       {Rect(0, 0, 100, 100), Rect(0, 0, 100, 100)},
       {kOpaque, kPlain},
       "0 | 1"},
      {"a separate quad moves past a draw it does not touch",
       {Rect(0, 0, 10, 10), Rect(50, 50, 10, 10), Rect(0, 0, 10, 10), Rect(100, 100, 10, 10)},
       {kPlain, kPicture, kGlyphs, kPicture},
       "0 | 1,3 | 2"},
      {"quads that touch keep their order, as a picture is drawn a pixel past its corners",
       {Rect(0, 0, 10, 10), Rect(10, 0, 10, 10), Rect(20, 0, 10, 10)},
       {kPlain, kPicture, kPlain},
       "0 | 1 | 2"},
      {"two pixels apart they do not touch",
       {Rect(0, 0, 10, 10), Rect(12, 0, 10, 10), Rect(24, 0, 10, 10)},
       {kPlain, kPicture, kPlain},
       "0,2 | 1"},
  };
  for (const Case& c : cases) {
    std::vector<UiBatch> out;
    BatchUiQuads(c.quads, c.keys, out);
    EXPECT_EQ(Shape(out), c.batches) << c.name;
  }
}

TEST(UiBatchesTest, OverlappingQuadsAreAlwaysDrawnInTheirListedOrder) {
  // A fixed seed, so a failing round comes back when the test is run again.
  std::mt19937 rng(20240611);
  std::uniform_real_distribution<float> pos(0, 300), size(5, 80);
  const UiBatchKey kinds[] = {kPlain, kGlyphs, kPicture, kOpaque};
  for (int round = 0; round < 50; ++round) {
    std::vector<UiQuad> quads;
    std::vector<UiBatchKey> keys;
    for (int i = 0; i < 60; ++i) {
      quads.push_back(Rect(pos(rng), pos(rng), size(rng), size(rng)));
      keys.push_back(kinds[rng() % 4]);
    }
    std::vector<UiBatch> out;
    BatchUiQuads(quads, keys, out);
    // -1 means not drawn yet. The check in the loop finds a quad drawn twice and the count of 60
    // finds one left out.
    std::vector<int> drawnAt(quads.size(), -1);
    int n = 0;
    for (const UiBatch& b : out)
      for (uint32_t i : b.quads) {
        ASSERT_EQ(drawnAt[i], -1) << "each quad once";
        ASSERT_EQ(b.key, keys[i]);
        drawnAt[i] = n++;
      }
    ASSERT_EQ(n, 60);
    auto overlap = [&](size_t a, size_t b) {  // with the pixel a picture's edge takes
      const UiQuad &p = quads[a], &q = quads[b];
      // Each rectangle grows by a pixel on every side. With edges at 10 and 12 that compares 11 <
      // 11, which is false, so two pixels apart is free to reorder; with both at 10 it is 9 < 11,
      // an overlap.
      return p.pos[0].x - 1 < q.pos[2].x + 1 && q.pos[0].x - 1 < p.pos[2].x + 1 && p.pos[0].y - 1 < q.pos[2].y + 1 &&
             q.pos[0].y - 1 < p.pos[2].y + 1;
    };
    for (size_t a = 0; a < quads.size(); ++a)
      for (size_t b = a + 1; b < quads.size(); ++b)
        if (overlap(a, b)) {
          // Pairs that do not overlap are not checked, since swapping them cannot change the
          // picture.
          ASSERT_LT(drawnAt[a], drawnAt[b]) << "round " << round << ": " << a << " under " << b;
        }
    // Without this, giving each quad its own draw would pass every check above.
    EXPECT_LT(out.size(), quads.size()) << "round " << round << ": some quads share draws";
  }
}

}  // namespace
