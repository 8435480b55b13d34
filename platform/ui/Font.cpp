/*
 * Finds a font file, rasterises its glyphs on demand and packs them into atlas pages. Default
 * searches once through CandidatePaths and OpenFirst; each font then owns one FreeType face, whose
 * current pixel size is shared state that SetSize switches. Glyph looks in the cache first, then
 * renders, lets Place reserve a rectangle and copies the coverage in. TrimIfFull empties glyphs
 * and pages together, because cached entries hold page positions.
 */
#include "platform/ui/Font.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/core/Log.h"

namespace platform {

namespace {
// FreeType would map the whole file, and the kernel then maps in the pages around every
// glyph read (64 KB each), a megabyte and more of a Hangul font for one screen of text.
// Reading just the bytes asked for keeps only what FreeType copies out.
unsigned long ReadFontFile(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
  if (count == 0) return offset <= stream->size ? 0 : 1;  // a seek: 0 when it is fine
  const int fd = static_cast<int>(stream->descriptor.value);
  unsigned long done = 0;
  // pread may return fewer bytes than asked, so the loop goes on until the count is met. End of
  // file or an error leaves a short count, which FreeType takes as a failed read.
  while (done < count) {
    ssize_t n = ::pread(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<unsigned long>(n);
  }
  return done;
}
}  // namespace

// Owns everything the face depends on. FreeType keeps a pointer to `stream` for as long as the
// face is open, so this object must stay at one address; Font holds it through a unique_ptr.
struct Font::FtState {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  FT_StreamRec stream{};
  int fd = -1;
  ~FtState() {
    // The order matters: closing the face still uses the library and the stream, so the descriptor
    // goes last.
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
    if (fd >= 0) ::close(fd);
  }
  FT_Error Open(const std::string& path) {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    // A regular file is required because the stream size comes from fstat. An opened descriptor is
    // left to the destructor on failure.
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return FT_Err_Cannot_Open_Resource;
    stream.size = static_cast<unsigned long>(st.st_size);
    stream.descriptor.value = fd;
    stream.read = ReadFontFile;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = &stream;
    return FT_Open_Face(library, &args, 0, &face);
  }
};

Font::~Font() = default;

namespace {
// Search order is the user's directory, then the system list, with duplicates and empty entries
// dropped: "/a::/b:/a" adds "/a" and "/b" once each.
std::vector<std::string> DataDirs() {
  std::vector<std::string> dirs;
  if (const char* home = std::getenv("XDG_DATA_HOME"); home && *home) dirs.emplace_back(home);
  else if (const char* h = std::getenv("HOME"); h && *h) dirs.push_back(std::string(h) + "/.local/share");
  std::string list = "/usr/local/share:/usr/share";
  if (const char* d = std::getenv("XDG_DATA_DIRS"); d && *d) list = d;
  size_t start = 0;
  // `<=` admits the empty piece after a trailing colon; the missing next colon then ends the loop.
  while (start <= list.size()) {
    size_t colon = list.find(':', start);
    std::string dir = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (!dir.empty() && std::find(dirs.begin(), dirs.end(), dir) == dirs.end()) dirs.push_back(dir);
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return dirs;
}
}  // namespace

namespace {
struct FontSearch {
  std::vector<std::string> dataFiles;
  std::string missingHint;
};
FontSearch& Search() {
  static FontSearch search;
  return search;
}
}  // namespace

void Font::SetCandidateFiles(std::vector<std::string> dataFiles, std::string missingHint) {
  Search() = {std::move(dataFiles), std::move(missingHint)};
}

std::vector<std::string> Font::CandidatePaths() {
  std::vector<std::string> paths;
  if (const char* f = std::getenv("POISE_FONT"); f && *f) paths.emplace_back(f);
  for (const auto& dir : DataDirs())
    for (const std::string& file : Search().dataFiles) paths.push_back(dir + "/" + file);
  return paths;
}

std::unique_ptr<Font> Font::OpenFirst(const std::vector<std::string>& paths, std::string* error) {
  std::string tried;
  for (const auto& path : paths) {
    // A fresh state for each path, so a file that fails releases its face and descriptor before
    // the next is tried.
    auto ft = std::make_unique<FtState>();
    if (FT_Init_FreeType(&ft->library) != 0) {
      if (error) *error = "FreeType could not start";
      return nullptr;
    }
    FT_Error e = ft->Open(path);
    // Bitmap-only fonts are passed over, since callers ask for arbitrary pixel sizes.
    if (e == 0 && ft->face->num_glyphs > 0 && FT_IS_SCALABLE(ft->face)) {
      std::unique_ptr<Font> font(new Font());
      font->_ft = std::move(ft);
      font->_path = path;
      return font;
    }
    if (!tried.empty()) tried += ", ";
    tried += path;
  }
  if (error) *error = "no usable font file; tried: " + (tried.empty() ? std::string("(no paths)") : tried);
  return nullptr;
}

Font* Font::Default() {
  static std::unique_ptr<Font> font;
  // Remembers a failed search too, so it is neither repeated nor logged again. Candidates set
  // after the first call do not change the result.
  static bool tried = false;
  if (!tried) {
    tried = true;
    std::string error;
    font = OpenFirst(CandidatePaths(), &error);
    const std::string& hint = Search().missingHint;
    if (!font)
      Log::Errorf("[Font.Default] text will not be drawn: {} ({}set POISE_FONT)", error, hint.empty() ? "" : hint + " or ");
  }
  return font.get();
}

bool Font::SetSize(int px) {
  // The face keeps one active size; skipping an unchanged one spares FreeType the rescaling when
  // many glyphs of one size follow each other.
  if (_currentSize == px) return true;
  if (FT_Set_Pixel_Sizes(_ft->face, 0, static_cast<FT_UInt>(px)) != 0) return false;
  _currentSize = px;
  return true;
}

FontMetrics Font::Metrics(int px) {
  px = std::clamp(px, 1, 512);
  if (!SetSize(px)) return {static_cast<float>(px), 0, static_cast<float>(px)};
  const FT_Size_Metrics& m = _ft->face->size->metrics;
  // FreeType gives these in 1/64 pixel: an ascender of 1216 becomes 19.
  return {static_cast<float>(m.ascender) / 64.0f, static_cast<float>(m.descender) / 64.0f,
          static_cast<float>(m.height) / 64.0f};
}

// Shelf packing: glyphs go left to right in rows as tall as their tallest member. Only the last
// page is tried, and earlier ones are not revisited. False means the glyph cannot be placed.
bool Font::Place(int w, int h, int& page, int& x, int& y) {
  if (w > kPageSize || h > kPageSize) return false;
  constexpr int kPad = 1;  // keeps neighbours out of bilinear filtering
  auto tryPage = [&](Page& p) {
    // On a 512-pixel page with the cursor at 500, a glyph 20 wide needs 521, so it starts a new
    // shelf; if the old shelf was 18 high, the new one begins 19 rows further down.
    if (p.cursorX + w + kPad > kPageSize) {  // next shelf
      p.shelfY += p.shelfHeight + kPad;
      p.shelfHeight = 0;
      p.cursorX = 0;
    }
    if (p.shelfY + h > kPageSize) return false;
    x = p.cursorX;
    y = p.shelfY;
    p.cursorX += w + kPad;
    p.shelfHeight = std::max(p.shelfHeight, h);
    return true;
  };
  if (!_pages.empty() && tryPage(_pages.back())) {
    page = static_cast<int>(_pages.size()) - 1;
    return true;
  }
  _pages.push_back({});
  _pages.back().pixels.assign(static_cast<size_t>(kPageSize) * kPageSize, 0);
  if (!tryPage(_pages.back())) return false;
  page = static_cast<int>(_pages.size()) - 1;
  return true;
}

const GlyphInfo& Font::Glyph(char32_t cp, int px) {
  px = std::clamp(px, 1, 512);
  // Size in the high half, code point in the low: U+AC00 at 16 pixels is 0x100000AC00.
  uint64_t key = (static_cast<uint64_t>(px) << 32) | cp;
  if (auto it = _glyphs.find(key); it != _glyphs.end()) return it->second;
  // Defaults to no page and no advance. A glyph that fails to load is cached in that state, so it
  // is not tried again until the cache is dropped.
  GlyphInfo info;
  FT_Face face = _ft->face;
  if (SetSize(px) && FT_Load_Char(face, cp, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) == 0 &&
      FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
    FT_GlyphSlot g = face->glyph;
    const FT_Bitmap& bm = g->bitmap;
    // Rounds 1/64 pixels to whole ones: 620 gives (620 + 32) >> 6 = 10.
    info.advance = static_cast<float>((g->advance.x + 32) >> 6);
    info.left = g->bitmap_left;
    info.top = g->bitmap_top;
    int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
    if (w > 0 && h > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY &&
        Place(w, h, info.page, info.x, info.y)) {
      info.width = w;
      info.height = h;
      // Taken after Place, which may add a page and so move the others in memory.
      Page& p = _pages[static_cast<size_t>(info.page)];
      for (int row = 0; row < h; ++row) {
        // Rows are `pitch` bytes apart, which can be more than the width.
        const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
        std::memcpy(&p.pixels[static_cast<size_t>(info.y + row) * kPageSize + static_cast<size_t>(info.x)], src,
                    static_cast<size_t>(w));
      }
      ++p.version;
    }
  }
  // References into an unordered_map survive later insertions, so the result stays valid until
  // TrimIfFull clears the map.
  return _glyphs.emplace(key, info).first->second;
}

void Font::TrimIfFull() {
  // Glyph itself may go past the limit, so positions handed out during a frame are not pulled
  // away; the drop happens here, once a 17th page exists.
  if (static_cast<int>(_pages.size()) <= kMaxPages) return;
  _pages.clear();
  _glyphs.clear();
  ++_generation;
}

}  // namespace platform
