#pragma once
// Conversions between the UTF-8 the engine stores (names, files, logs) and the UTF-16 code
// units the text utilities count in. Nothing is lost silently in a way that could crash:
// bytes that are not UTF-8 and lone surrogates both become U+FFFD.
#include <string>
#include <string_view>

namespace Quarvendo::Util {

// Each maximal ill-formed subsequence becomes one U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
// A lone surrogate (one with no partner) becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace Quarvendo::Util
