#pragma once
// Glyphs for UiText: a FreeType face of a Korean font found at run time (fonts-nanum) and
// an atlas of 8-bit coverage pages filled as glyphs are first asked for. Hangul alone has
// 11,172 precomposed syllables, so nothing is baked ahead; a page that fills up gets a
// sibling, and past a few pages the whole cache is dropped and refilled from what is
// still on screen.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/DrawList.h"

namespace platform {

struct GlyphInfo {
  int page = -1;          // atlas page, -1 for a glyph without pixels (a space)
  int x = 0, y = 0;       // top-left in the page, pixels (rows from the top)
  int width = 0, height = 0;
  int left = 0, top = 0;  // bearing: pen to the bitmap's left edge and up to its top edge
  float advance = 0;      // pen advance, pixels
};

struct FontMetrics {
  float ascender = 0, descender = 0, lineHeight = 0;  // pixels; descender is negative
};

class Font : public GlyphAtlas {
 public:
  // A screen's text (a few dozen syllables at 16 to 96 pixels) fits one page (512², see
  // GlyphAtlas); the cache may grow to 16 of them (4 MB) before it is refilled.
  static constexpr int kMaxPages = 16;

  struct Page {
    std::vector<uint8_t> pixels;  // kPageSize², rows from the top
    uint64_t version = 0;         // bumped whenever pixels change
    int shelfY = 0, shelfHeight = 0, cursorX = 0;
  };

  ~Font() override;
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // The UI font, located on the first call: the first readable file among
  // CandidatePaths(). Null when there is none; that is logged once, naming every path
  // tried, and text is then skipped.
  static Font* Default();
  // The game's fonts, set at start-up: files relative to each XDG data directory
  // ("fonts/truetype/nanum/NanumGothic.ttf"), in order of preference, and what to tell a
  // player who has none of them ("install fonts-nanum").
  static void SetCandidateFiles(std::vector<std::string> dataFiles, std::string missingHint);
  // Files tried, in order: $POISE_FONT when set, then each candidate file under each XDG
  // data directory.
  static std::vector<std::string> CandidatePaths();
  // The first of `paths` that opens as a font, or null with `error` naming each path.
  static std::unique_ptr<Font> OpenFirst(const std::vector<std::string>& paths, std::string* error);
  const std::string& Path() const { return _path; }

  // The glyph of a code point at a pixel size, rasterised into the atlas on first use.
  // A code point the font lacks gives the font's missing-glyph box.
  const GlyphInfo& Glyph(char32_t codepoint, int pixelSize);
  FontMetrics Metrics(int pixelSize);
  // How much closer (negative) or further apart the pen goes from `left` to `right` than
  // the advance of `left` says: the font's kerning, whole pixels (Latin pairs such as "AV"
  // or "To"; Hangul has none). 0 for a font without kerning.
  float Kerning(char32_t left, char32_t right, int pixelSize);

  const std::vector<Page>& Pages() const { return _pages; }
  int PageCount() const override { return static_cast<int>(_pages.size()); }
  const uint8_t* PagePixels(int page) const override { return _pages[static_cast<size_t>(page)].pixels.data(); }
  uint64_t PageVersion(int page) const override { return _pages[static_cast<size_t>(page)].version; }
  // Bumped when the cache was dropped: glyph positions from before are void.
  uint64_t Generation() const override { return _generation; }
  // Drops the cache when it has grown past kMaxPages; call between frames.
  void TrimIfFull();
  size_t CachedGlyphCount() const { return _glyphs.size(); }

 private:
  Font() = default;
  bool SetSize(int pixelSize);
  bool Place(int w, int h, int& page, int& x, int& y);

  struct FtState;
  std::unique_ptr<FtState> _ft;
  std::string _path;
  int _currentSize = 0;
  std::unordered_map<uint64_t, GlyphInfo> _glyphs;
  std::vector<Page> _pages;
  uint64_t _generation = 0;
};

}  // namespace platform
