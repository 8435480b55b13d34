/*
 * Turns styled text into glyph rectangles. LayoutText decodes the runs into one flat list of
 * characters with their advances, adds kerning, has BreakLines cut the list into ranges of
 * indices, and then walks each range with a pen to append placed glyphs. TextLayoutCache wraps
 * this for labels drawn frame after frame: Layout compares the kept inputs with the new ones and
 * lays out only on a difference, and EndFrame, called after a list is built, drops the labels that
 * were not asked for.
 */
#include "platform/ui/TextLayout.h"

#include <cmath>

#include "platform/ui/Font.h"

namespace platform {

namespace {

struct Char {
  char32_t cp;
  Color color;
  float advance;
};

struct Line {
  size_t begin, end;  // into chars, end exclusive, trailing spaces excluded from width
  float width;
};

// Greedy breaking: the width is summed until a character no longer fits, and the line is then cut
// at the last space seen, which is dropped. With advances of 10 and a width of 35, "ab cd" reaches
// 30 after the space, so 'c' would make 40; the line {0, 2, 20} is stored and the scan restarts at
// 'c'.
void BreakLines(const std::vector<Char>& chars, float maxWidth, std::vector<Line>& lines) {
  size_t start = 0;
  // The bound is inclusive so that a text ending in '\n' still gets its last, empty line.
  while (start <= chars.size()) {
    float width = 0;
    size_t i = start, lastSpace = SIZE_MAX;
    float widthAtSpace = 0;
    bool broke = false;
    for (; i < chars.size(); ++i) {
      const Char& c = chars[i];
      if (c.cp == '\n') break;
      if (c.cp == ' ') {
        lastSpace = i;
        widthAtSpace = width;
      }
      // Half a pixel of overrun is allowed before a line breaks.
      if (width + c.advance > maxWidth + 0.5f && c.cp != ' ' && lastSpace != SIZE_MAX) {
        lines.push_back({start, lastSpace, widthAtSpace});
        start = lastSpace + 1;
        broke = true;
        break;
      }
      width += c.advance;
    }
    if (broke) continue;
    // Trailing spaces do not count towards alignment.
    size_t end = i;
    while (end > start && chars[end - 1].cp == ' ') width -= chars[--end].advance;
    lines.push_back({start, end, width});
    if (i >= chars.size()) break;
    start = i + 1;  // past the '\n'
  }
}

}  // namespace

void LayoutText(Font& font, const std::vector<TextRun>& runs, int px, Vec2 boxMin, Vec2 boxMax, TextAlign align,
                std::vector<PlacedGlyph>& out) {
  if (px < 1) return;
  std::vector<Char> chars;
  std::vector<char32_t> cps;
  for (const TextRun& run : runs) {
    cps.clear();
    DecodeUtf8(run.text, cps);
    for (char32_t cp : cps) {
      if (cp == '\r') continue;
      float adv = cp == '\n' ? 0 : font.Glyph(cp, px).advance;
      chars.push_back({cp, run.color, adv});
    }
  }
  // Past this point there is at least one line, so lines.size() - 1 below cannot wrap around.
  if (chars.empty()) return;
  // Kerning belongs to the pair: it narrows (or widens) the first one's advance.
  for (size_t i = 0; i + 1 < chars.size(); ++i)
    if (chars[i].cp != '\n' && chars[i + 1].cp != '\n') chars[i].advance += font.Kerning(chars[i].cp, chars[i + 1].cp, px);
  std::vector<Line> lines;
  BreakLines(chars, boxMax.x - boxMin.x, lines);

  FontMetrics m = font.Metrics(px);
  float lineHeight = std::round(m.lineHeight);
  float ascender = std::round(m.ascender);
  // The last line counts only from ascender to descender. Three lines of height 20 with ascender
  // 15 and descender -5 make 2 * 20 + 20 = 60.
  float blockHeight = static_cast<float>(lines.size() - 1) * lineHeight + (m.ascender - m.descender);
  int a = static_cast<int>(align);
  int row = a / 3, col = a % 3;  // row 0 upper, 1 middle, 2 lower; col 0 left, 1 centre, 2 right
  float boxH = boxMax.y - boxMin.y, boxW = boxMax.x - boxMin.x;
  float top = boxMax.y;
  if (row == 1) top = boxMax.y - (boxH - blockHeight) * 0.5f;
  else if (row == 2) top = boxMin.y + blockHeight;
  float baseline = std::round(top - ascender);

  for (const Line& line : lines) {
    float x = boxMin.x;
    if (col == 1) x = boxMin.x + (boxW - line.width) * 0.5f;
    else if (col == 2) x = boxMax.x - line.width;
    x = std::round(x);
    for (size_t i = line.begin; i < line.end; ++i) {
      const Char& c = chars[i];
      const GlyphInfo& g = font.Glyph(c.cp, px);
      // A glyph without a page draws nothing but still moves the pen.
      if (g.page >= 0) {
        PlacedGlyph pg;
        // The glyph's top is measured up from the baseline: top 12 and height 15 put the lower
        // edge 3 pixels below it.
        pg.min = {x + static_cast<float>(g.left), baseline + static_cast<float>(g.top - g.height)};
        pg.max = {pg.min.x + static_cast<float>(g.width), pg.min.y + static_cast<float>(g.height)};
        pg.page = g.page;
        pg.u0 = g.x;
        pg.v0 = g.y;
        pg.u1 = g.x + g.width;
        pg.v1 = g.y + g.height;
        pg.color = c.color;
        out.push_back(pg);
      }
      x += c.advance;
    }
    baseline -= lineHeight;
  }
}

// The returned list belongs to the entry: it holds until this label is laid out again or EndFrame
// drops it.
const std::vector<PlacedGlyph>& TextLayoutCache::Layout(const UiText& text, Font& font, Color base, int px, Vec2 boxMin,
                                                        Vec2 boxMax) {
  Entry& e = _entries[&text];
  // Marked before the comparison, so that a label found unchanged also survives EndFrame.
  e.used = true;
  if (e.font == &font && e.generation == font.Generation() && e.pixelSize == px && e.rich == text.RichText &&
      e.align == text.Alignment && e.base == base && e.boxMin == boxMin && e.boxMax == boxMax && e.text == text.Text)
    return e.glyphs;
  ++_misses;
  _runs.clear();
  if (text.RichText) _runs = ParseRichText(text.Text, base);
  else _runs.push_back({text.Text, base});
  e.glyphs.clear();
  LayoutText(font, _runs, px, boxMin, boxMax, text.Alignment, e.glyphs);
  // Laying out may place new glyphs and drop the cache: the generation after it holds.
  e.font = &font;
  e.generation = font.Generation();
  e.pixelSize = px;
  e.rich = text.RichText;
  e.align = text.Alignment;
  e.base = base;
  e.boxMin = boxMin;
  e.boxMax = boxMax;
  e.text = text.Text;
  return e.glyphs;
}

void TextLayoutCache::EndFrame() {
  for (auto it = _entries.begin(); it != _entries.end();) {
    if (!it->second.used) {
      it = _entries.erase(it);
    } else {
      it->second.used = false;
      ++it;
    }
  }
}

}  // namespace platform
