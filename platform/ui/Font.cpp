#include "platform/ui/Font.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/core/FileIo.h"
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

namespace {
uint32_t Be32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// An sfnt (TrueType, OpenType) font names its tables with offsets and lengths; one reaching
// past the end of the file is a cut-off file that would open and then draw nothing.
// Returns the first such table's tag, or empty. Fonts of other formats are not looked at.
std::string TableBeyondEnd(int fd, uint64_t size) {
  auto read = [&](uint64_t at, unsigned char* out, size_t n) {
    return at + n <= size && ::pread(fd, out, n, static_cast<off_t>(at)) == static_cast<ssize_t>(n);
  };
  unsigned char head[12];
  if (!read(0, head, sizeof head)) return {};
  std::vector<uint64_t> starts;
  const uint32_t tag = Be32(head);
  if (tag == 0x74746366u) {  // "ttcf": a collection of fonts
    const uint32_t count = std::min<uint32_t>(Be32(head + 8), 256);
    for (uint32_t i = 0; i < count; ++i) {
      unsigned char off[4];
      if (!read(12 + 4ull * i, off, 4)) return "ttcf";
      starts.push_back(Be32(off));
    }
  } else if (tag == 0x00010000u || tag == 0x4f54544fu || tag == 0x74727565u) {  // 1.0, "OTTO", "true"
    starts.push_back(0);
  }
  for (uint64_t start : starts) {
    unsigned char dir[12];
    if (!read(start, dir, sizeof dir)) return "offset table";
    const unsigned tables = (unsigned{dir[4]} << 8) | dir[5];
    for (unsigned i = 0; i < tables; ++i) {
      unsigned char rec[16];
      if (!read(start + 12 + 16ull * i, rec, sizeof rec)) return "table directory";
      if (uint64_t{Be32(rec + 8)} + Be32(rec + 12) > size) return std::string(reinterpret_cast<char*>(rec), 4);
    }
  }
  return {};
}
}  // namespace

struct Font::FtState {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  FT_StreamRec stream{};
  int fd = -1;
  ~FtState() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
    if (fd >= 0) ::close(fd);
  }
  // Empty when `path` is a font that draws, else why not.
  std::string Open(const std::string& path, FileFault* fault) {
    // A named pipe here would block the open; a folder or device is no font.
    FileOpen opened = OpenRegularFile(path, O_RDONLY);
    *fault = opened.fault;
    if (!opened) return opened.error;
    fd = opened.fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return path + ": cannot read it";
    *fault = FileFault::Unreadable;
    if (std::string table = TableBeyondEnd(fd, static_cast<uint64_t>(st.st_size)); !table.empty())
      return path + ": cut off (its \"" + table + "\" table reaches past the end of the file)";
    stream.size = static_cast<unsigned long>(st.st_size);
    stream.descriptor.value = fd;
    stream.read = ReadFontFile;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = &stream;
    if (FT_Open_Face(library, &args, 0, &face) != 0 || face->num_glyphs <= 0 || !FT_IS_SCALABLE(face))
      return path + ": not a scalable font";
    // A font that opens may still fail at its glyphs: it must draw a letter or a digit.
    bool draws = false;
    for (char32_t probe : {U'A', U'a', U'0', U'\uAC00'}) {
      if (draws || FT_Get_Char_Index(face, probe) == 0) continue;
      draws = FT_Set_Pixel_Sizes(face, 0, 16) == 0 && FT_Load_Char(face, probe, FT_LOAD_RENDER) == 0 &&
              face->glyph->bitmap.width > 0 && face->glyph->bitmap.rows > 0;
    }
    if (!draws) return path + ": draws no letters";
    *fault = FileFault::None;
    return {};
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
    auto ft = std::make_unique<FtState>();
    if (FT_Init_FreeType(&ft->library) != 0) {
      if (error) *error = "FreeType could not start";
      return nullptr;
    }
    FileFault fault = FileFault::None;
    const std::string why = ft->Open(path, &fault);
    if (why.empty()) {
      std::unique_ptr<Font> font(new Font());
      font->_ft = std::move(ft);
      font->_path = path;
      return font;
    }
    // A candidate that is not there is only the next place to look; one that is there and
    // is refused is said, so that the font in use is no surprise.
    if (fault != FileFault::Missing) Log::Warningf("[Font] refused {}; trying the next font", why);
    if (!tried.empty()) tried += ", ";
    tried += path;
  }
  if (error) *error = "no usable font file; tried: " + (tried.empty() ? std::string("(no paths)") : tried);
  return nullptr;
}

Font* Font::Default() {
  static std::unique_ptr<Font> font;
  static bool tried = false;
  if (!tried) {
    tried = true;
    std::string error;
    font = OpenFirst(CandidatePaths(), &error);
    // The player asked for this one: that it is not drawn with is said, whatever the reason.
    if (const char* asked = std::getenv("POISE_FONT"); asked && *asked && font && font->Path() != asked) {
      std::error_code ec;
      const bool there = std::filesystem::exists(std::filesystem::symlink_status(asked, ec));
      Log::Warningf("[Font] POISE_FONT={} is not used ({}); text is drawn with {}", asked,
                    there ? "refused, see above" : "no such file", font->Path());
    }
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

float Font::Kerning(char32_t left, char32_t right, int px) {
  px = std::clamp(px, 1, 512);
  FT_Face face = _ft->face;
  if (!FT_HAS_KERNING(face) || !SetSize(px)) return 0;
  const FT_UInt l = FT_Get_Char_Index(face, left), r = FT_Get_Char_Index(face, right);
  if (!l || !r) return 0;
  FT_Vector k{};
  // Grid-fitted: the pen stays on whole pixels, as hinted glyphs want.
  if (FT_Get_Kerning(face, l, r, FT_KERNING_DEFAULT, &k) != 0) return 0;
  return static_cast<float>(k.x / 64);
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
