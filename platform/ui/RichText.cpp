/*
 * Turns marked-up text into coloured runs, and UTF-8 into code points. ParseRichText scans once,
 * keeping a stack of colours and the start of the text not yet emitted; a recognised tag flushes
 * that text in the current colour before the stack changes. Whatever is not recognised simply
 * stays in the pending text. DecodeUtf8 is independent of the mark-up and works on the text of a
 * finished run.
 */
#include "platform/ui/RichText.h"

#include <algorithm>
#include <cctype>

namespace platform {

namespace {

struct NamedColor {
  const char* name;
  uint32_t rgb;
};
constexpr NamedColor kNames[] = {
    {"aqua", 0x00ffff},    {"black", 0x000000},  {"blue", 0x0000ff},      {"brown", 0xa52a2a},
    {"cyan", 0x00ffff},    {"darkblue", 0x0000a0}, {"fuchsia", 0xff00ff}, {"green", 0x008000},
    {"grey", 0x808080},    {"gray", 0x808080},   {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},
    {"magenta", 0xff00ff}, {"maroon", 0x800000}, {"navy", 0x000080},      {"olive", 0x808000},
    {"orange", 0xffa500},  {"purple", 0x800080}, {"red", 0xff0000},       {"silver", 0xc0c0c0},
    {"teal", 0x008080},    {"white", 0xffffff},  {"yellow", 0xffff00},
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Empty pieces are skipped, so adjacent tags make no empty runs, and a piece in the same colour
// extends the last run.
void Append(std::vector<TextRun>& runs, std::string_view text, Color c) {
  if (text.empty()) return;
  if (!runs.empty() && runs.back().color == c) {
    runs.back().text.append(text);
    return;
  }
  runs.push_back({std::string(text), c});
}

}  // namespace

std::optional<Color> ParseColorValue(std::string_view v) {
  // The size check keeps a lone quote from counting as both the opening and the closing one.
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  if (v.empty()) return std::nullopt;
  if (v.front() == '#') {
    std::string_view hex = v.substr(1);
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    // Alpha starts opaque and is replaced only by an eight-digit value. "#ffa500" gives 255, 165,
    // 0 and keeps 255.
    uint32_t bytes[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < hex.size(); i += 2) {
      int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
      if (hi < 0 || lo < 0) return std::nullopt;
      bytes[i / 2] = static_cast<uint32_t>(hi * 16 + lo);
    }
    return Color{bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f};
  }
  for (const NamedColor& n : kNames)
    if (EqualsIgnoreCase(v, n.name)) return Color::FromRgb(n.rgb);
  return std::nullopt;
}

std::vector<TextRun> ParseRichText(std::string_view text, Color base) {
  std::vector<TextRun> runs;
  // The bottom entry is the base colour and is never popped, so back() is valid throughout.
  std::vector<Color> stack{base};
  size_t literalStart = 0, i = 0;
  auto flush = [&](size_t end) {
    Append(runs, text.substr(literalStart, end - literalStart), stack.back());
  };
  while (i < text.size()) {
    if (text[i] != '<') {
      ++i;
      continue;
    }
    size_t close = text.find('>', i + 1);
    // With no '>' left no later tag can close either, so the rest is literal text.
    if (close == std::string_view::npos) break;
    std::string_view tag = text.substr(i + 1, close - i - 1);
    constexpr std::string_view kOpen = "color=";
    if (tag.size() > kOpen.size() && EqualsIgnoreCase(tag.substr(0, kOpen.size()), kOpen)) {
      if (auto c = ParseColorValue(tag.substr(kOpen.size()))) {
        flush(i);
        // Alpha is scaled by the base and not by the enclosing tag: 0x80 under a base alpha of 0.5
        // gives about 0.25, however deep the nesting.
        stack.push_back({c->r, c->g, c->b, c->a * base.a});
        i = literalStart = close + 1;
        continue;
      }
    } else if (EqualsIgnoreCase(tag, "/color") && stack.size() > 1) {
      flush(i);
      stack.pop_back();
      i = literalStart = close + 1;
      continue;
    }
    // Moves on by one character, not past the '>', so a real tag inside a broken one is still
    // found: in "<b<color=red>" the second '<' opens red.
    ++i;  // not a colour tag: the '<' is text
  }
  flush(text.size());
  return runs;
}

// Appends to `out` without clearing it.
void DecodeUtf8(std::string_view s, std::vector<char32_t>& out) {
  // Smallest code point that needs 0, 1, 2 or 3 continuation bytes; a lower value is an overlong
  // form.
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    // The lead byte's high bits give the number of continuation bytes. Zero marks a stray
    // continuation or an invalid lead.
    size_t extra = (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xe ? 2 : (c >> 3) == 0x1e ? 3 : 0;
    bool ok = extra > 0 && i + extra < s.size();
    // Keeps the lead byte's payload bits. For EA B0 80, `extra` is 2 and the mask 0x0f, so cp goes
    // 0xA, 0x2B0, 0xAC00.
    char32_t cp = c & (0x3fu >> extra);
    for (size_t k = 1; ok && k <= extra; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 0x2) ok = false;
      else cp = (cp << 6) | (cc & 0x3fu);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed too.
    if (!ok || cp < kMin[extra] || (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff) {
      out.push_back(0xfffd);
      // Only one byte is skipped, so decoding picks up again at the next valid lead. A sequence
      // cut off after EA B0 gives two U+FFFD.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
}

}  // namespace platform
