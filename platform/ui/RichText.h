#pragma once
// Rich-text mark-up of UiText: <color=#RRGGBB>…</color>, <color=#RRGGBBAA>…</color> and
// <color=name>…</color> (the usual web colour names such as red, yellow or grey), nested.
// Anything that is not a well-formed colour tag — an unknown tag, a bad colour, a stray
// </color> — stays in the text as written, so a typo shows instead of vanishing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Color.h"

namespace platform {

struct TextRun {
  std::string text;  // UTF-8
  Color color;
  bool operator==(const TextRun&) const = default;
};

// Splits text into runs of one colour; `base` is the colour outside any tag, and its alpha
// scales the alpha of every run. Adjacent runs of the same colour are merged.
std::vector<TextRun> ParseRichText(std::string_view text, Color base);
// A colour value as written after "color=": "#RRGGBB", "#RRGGBBAA" or a name, optionally
// in double quotes; nothing when it is not one.
std::optional<Color> ParseColorValue(std::string_view value);

// Unicode code points of UTF-8 text; a malformed sequence gives U+FFFD.
void DecodeUtf8(std::string_view text, std::vector<char32_t>& out);

}  // namespace platform
