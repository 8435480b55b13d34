/*
 * Checks the UTF-8 and UTF-16 converters against tables of input and expected output. Malformed
 * input is never dropped or refused: U+FFFD stands in its place and the text around it survives.
 */
#include <string>

#include <gtest/gtest.h>

#include "util/Utf16.h"

using namespace Quarvendo::Util;
using namespace std::string_literals;

namespace {

// A sequence cut short after a valid start costs one mark: F0 9F 8E before "z" gives one. Bytes
// that cannot belong together cost one each: 80 may not follow E0, so E0 80 AF gives three.
TEST(Utf16Test, Utf8ToUtf16ReplacesEachBrokenSequenceOnce) {
  struct Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"ascii", "poise", u"poise"},
      {"hangul and emoji", "\xEC\x95\x88\xF0\x9F\x8E\x88", u"\uC548\U0001F388"},
      {"largest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"zero byte", "a\0b"s, u"a\u0000b"s},
      {"stray continuation", "a\x80z", u"a\uFFFDz"},
      {"bad lead byte", "a\xFFz", u"a\uFFFDz"},
      {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"overlong three-byte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"cut emoji", "\xF0\x9F\x8Ez", u"\uFFFDz"},
      {"cut at the end", "a\xEC\x95", u"a\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.name;
}

// In the high-then-high row the first D83C has no partner and is replaced, while the second pairs
// with DF88.
TEST(Utf16Test, Utf16ToUtf8ReplacesLoneSurrogates) {
  struct Case {
    const char* name;
    std::u16string utf16;
    std::string utf8;
  } cases[] = {
      {"hangul and emoji", u"\uC548\U0001F388", "\xEC\x95\x88\xF0\x9F\x8E\x88"},
      {"two-byte", u"\u00e9", "\xC3\xA9"},
      {"lone high", u"a\xD800", "a\xEF\xBF\xBD"},
      {"lone low", u"\xDC00z", "\xEF\xBF\xBDz"},
      {"high then high", u"\xD83C\xD83C\xDF88", "\xEF\xBF\xBD\xF0\x9F\x8E\x88"},
      {"empty", u"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.name;
}

}  // namespace
