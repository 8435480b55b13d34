// The text operations of ExtensionMethod, one table per group. Expected digests and Base64
// texts were computed outside the program (md5sum; iconv -t UTF-16LE | base64).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "util/ExtensionMethod.h"

using Quarvendo::Util::ExtensionMethod;
using OptionalText = ExtensionMethod::OptionalText;
using namespace std::string_literals;

namespace {

// Checks text functions that turn a text into a number, a flag or another text: parsing,
// shortening, renaming, escaping, Base64, MD5 and joining. Most tests hold a table of inputs and
// expected results and loop over it, printing the input when a row fails. OptionalText lets a row
// pass a missing text, std::nullopt, which some functions treat differently from an empty one. The
// rows share no state, so they can be reordered or extended freely. The fixture records the log
// and requires it to be empty after each test.
class ExtensionMethodTextTest : public ::testing::Test {
 protected:
  // Nothing in this group logs, whatever it is given.
  void TearDown() override { EXPECT_TRUE(log.lines.empty()); }
  poise_test::LogRecorder log;
};

TEST_F(ExtensionMethodTextTest, ParsersFallBackToZero) {
  // One input goes through four parsers, and each falls back to zero on its own. "3000000000" is
  // too large for 32 bits, so IntValue gives 0 while LongValue keeps it; "1e39" overflows float
  // but not double. Spaces around a number are accepted, other trailing characters are not. The s
  // suffix on one row keeps the embedded zero character, which a plain literal would treat as its
  // end.
  struct Case {
    OptionalText text;
    float f;
    double d;
    int32_t i;
    int64_t l;
  } cases[] = {
      {std::nullopt, 0, 0, 0, 0},
      {u"", 0, 0, 0, 0},
      {u"   ", 0, 0, 0, 0},
      {u"12", 12, 12, 12, 12},
      {u"12a", 0, 0, 0, 0},
      {u" -7 ", -7, -7, -7, -7},
      {u"+5", 5, 5, 5, 5},
      {u"1.5", 1.5f, 1.5, 0, 0},
      {u"-0.25e2", -25, -25, 0, 0},
      {u"1,5", 0, 0, 0, 0},
      {u"3000000000", 3e9f, 3e9, 0, 3000000000LL},
      {u"-9223372036854775808", -9.223372036854775808e18f, -9.223372036854775808e18, 0, INT64_MIN},
      {u"9223372036854775808", 9.223372036854775808e18f, 9.223372036854775808e18, 0, 0},
      {u"1e39", 0, 1e39, 0, 0},
      {u"1e999", 0, 0, 0, 0},
      {u"12\u0000"s, 0, 0, 0, 0},
      {u"\uFF11\uFF12", 0, 0, 0, 0},  // full-width digits
      {u"\xD800", 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    // The floating-point checks allow a few units of rounding in the last place; the integer ones
    // below are exact.
    EXPECT_FLOAT_EQ(ExtensionMethod::FloatValue(c.text), c.f);
    EXPECT_DOUBLE_EQ(ExtensionMethod::DoubleValue(c.text), c.d);
    EXPECT_EQ(ExtensionMethod::IntValue(c.text), c.i);
    EXPECT_EQ(ExtensionMethod::LongValue(c.text), c.l);
  }
}

TEST_F(ExtensionMethodTextTest, IsNullOrEmptyKnowsOnlyTheExactNullText) {
  struct Case {
    OptionalText text;
    bool expected;
  } cases[] = {{std::nullopt, true}, {u"", true},      {u"null", true},  {u"Null", false},
               {u"NULL", false},     {u"null ", false}, {u"nul", false}, {u" ", false}};
  for (const auto& c : cases) EXPECT_EQ(ExtensionMethod::IsNullOrEmpty(c.text), c.expected) << ::testing::PrintToString(c.text);
}

TEST_F(ExtensionMethodTextTest, ShortCountsCodeUnits) {
  // The dots come on top of the length and only when something was cut: "balance" at 3 becomes
  // "bal...", six units, while "bal" stays as it is. A negative length gives an empty text without
  // dots.
  struct Case {
    OptionalText text;
    int length;
    // Optional so that a missing text, which must stay missing, is told apart from an empty
    // result.
    OptionalText expected;
  } cases[] = {
      {u"balance", 3, u"bal..."},
      {u"bal", 3, u"bal"},
      {u"", 0, u""},
      {u"ab", 0, u"..."},
      {u"\uC548\uB155\uD558\uC138\uC694", 2, u"\uC548\uB155..."},
      {u"\uC548\uB155", 2, u"\uC548\uB155"},
      // An emoji is two units: three units keep it whole, two cut it in half.
      {u"a\U0001F388", 3, u"a\U0001F388"},
      {u"a\U0001F388b", 2, u"a\xD83C..."},
      {std::nullopt, 3, std::nullopt},
      {std::nullopt, -1, std::nullopt},
      {u"balance", -1, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text) + " length " + std::to_string(c.length));
    EXPECT_EQ(ExtensionMethod::Short(c.text, c.length), c.expected);
  }
}

TEST_F(ExtensionMethodTextTest, ConvertClassStringCapitalisesWords) {
  // The first letter and each letter after an underscore become upper case, and the underscores
  // are dropped, except one at the very start: "_abc" gives "_Abc" and "__" gives "_". Other
  // letters are left alone, so "already_Upper" keeps its capital.
  struct Case {
    OptionalText in;
    std::u16string out;
  } cases[] = {
      {u"stage_id", u"StageId"},
      {u"a__b", u"AB"},
      {u"_abc", u"_Abc"},
      {u"hp_max_value", u"HpMaxValue"},
      {u"already_Upper", u"AlreadyUpper"},
      {u"trailing_", u"Trailing"},
      {u"1st_place", u"1stPlace"},
      {u"x", u"X"},
      {u"_", u"_"},
      {u"__", u"_"},
      {u"\uD55C_\uAE00", u"\uD55C\uAE00"},
      {u"\U0001F388_a", u"\U0001F388A"},
      // Unicode's simple upper case, whatever the process locale (tests run in "C").
      {u"\u00e9t\u00e9_\u03c9", u"\u00c9t\u00e9\u03a9"},
      {u"stra\u00dfe_\u01c6", u"Stra\u00dfe\u01c4"},  // no one-unit upper case of sharp s
      {u"\u00ff_\u0451", u"\u0178\u0401"},
      {u"", u""},
      {std::nullopt, u""},
  };
  for (const auto& c : cases) EXPECT_EQ(ExtensionMethod::ConvertClassString(c.in), c.out) << ::testing::PrintToString(c.in);
}

TEST_F(ExtensionMethodTextTest, Utf8EscapesEverythingOutsidePrintableAscii) {
  struct Case {
    OptionalText in;
    std::u16string out;
  } cases[] = {
      {u"abc", u"abc"},
      {u" ~", u" ~"},
      {u"\\u", u"\\u"},
      {u"\u00e9", u"\\u00e9"},
      {u"\t\n", u"\\u0009\\u000a"},
      {u"\u007f", u"\\u007f"},
      {u"\u001f", u"\\u001f"},
      {u"a\uD55Cb", u"a\\ud55cb"},
      {u"\U0001F388", u"\\ud83c\\udf88"},
      {u"\u0000"s, u"\\u0000"},
      {u"", u""},
      {std::nullopt, u""},
  };
  for (const auto& c : cases) EXPECT_EQ(ExtensionMethod::UTF8(c.in), c.out) << ::testing::PrintToString(c.in);
}

TEST_F(ExtensionMethodTextTest, ColourMarkUp) {
  EXPECT_EQ(ExtensionMethod::Color(u"\uC131\uACF5", u"#FF0000"), u"<color=#FF0000>\uC131\uACF5</color>");
  // Neither part is checked or replaced when empty; the tags are written around whatever is given.
  EXPECT_EQ(ExtensionMethod::Color(u"", u""), u"<color=></color>");
  EXPECT_EQ(ExtensionMethod::Red(u"fail"), u"<color=RED>fail</color>");
}

TEST_F(ExtensionMethodTextTest, Base64OfUtf16LittleEndianBytes) {
  // Each code unit gives two bytes, low byte first. "A" is 41 00, and two bytes encode to three
  // characters and one padding sign: "QQA=".
  struct Case {
    std::u16string text;
    std::u16string base64;
  } cases[] = {
      {u"", u""},
      {u"A", u"QQA="},
      {u"poise", u"cABvAGkAcwBlAA=="},
      {u"\uC548\uB155\uD558\uC138\uC694", u"SMVVsVjVOMGUxg=="},
      {u"\U0001F388", u"PNiI3w=="},
      {u"\uADE0\uD615 \U0001F388!", u"4K0V1iAAPNiI3yEA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    // Both directions are checked against the fixed text, since a round trip alone would miss a
    // wrong byte order used on both sides.
    EXPECT_EQ(ExtensionMethod::EncodeToBase64(c.text), c.base64);
    EXPECT_EQ(ExtensionMethod::DecodeFromBase64(c.base64), c.text);
  }
  // Code units go through unchanged, even a lone surrogate or a zero.
  for (std::u16string odd : {u"a\xD800"s, u"\xDC00\xD800"s, u"x\u0000y"s})
    EXPECT_EQ(ExtensionMethod::DecodeFromBase64(ExtensionMethod::EncodeToBase64(odd)), odd);
  // A long text crosses the pieces the crypto library is fed in.
  std::u16string longText(2'000'000, u'\uD55C');
  // The text is now 2,000,002 units, or 4,000,004 bytes. That is not a multiple of three, so the
  // end needs padding, and the final pair shows whether the last bytes survive.
  longText += u"\U0001F388";
  EXPECT_EQ(ExtensionMethod::DecodeFromBase64(ExtensionMethod::EncodeToBase64(longText)), longText);
}

TEST_F(ExtensionMethodTextTest, DecodeFromBase64OfBadInput) {
  // Malformed input gives an empty text, the same result as decoding an empty one, so a caller
  // cannot tell them apart. Well-formed input with an odd number of bytes is still decoded: "QUJD"
  // is 41 42 43, giving U+4241 from the first two and U+FFFD for the byte left over.
  struct Case {
    std::u16string base64;
    std::u16string text;
  } cases[] = {
      {u"QQ", u""},                   // missing padding
      {u"Q===", u""},
      {u"QQ==QQ==", u""},             // data after the padding
      {u"!!!!", u""},
      {u"\uD55C\uAE00", u""},         // not ASCII at all
      {u"QQ\nA=", u"A"},              // line breaks and spaces are skipped
      {u" QQA= ", u"A"},
      {u"QQ==", u"\uFFFD"},           // one byte: half a code unit
      {u"QUJD-", u""},                // trailing junk, even what ends a PEM block
      {u"QQA=-junk", u""},
      {u"QUJD!", u""},
      {u"QUJDRA=", u""},             // not a whole quantum
      {u"QQA", u""},
      {u"=QQA", u""},                 // padding first
      {u"QQ=A", u""},
      {u"QUJD", u"\u4241\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExtensionMethod::DecodeFromBase64(c.base64), c.text) << ::testing::PrintToString(c.base64);
}

TEST_F(ExtensionMethodTextTest, Md5SumOfUtf8Bytes) {
  // The digest is 32 lower-case hex digits over the UTF-8 bytes, not the UTF-16 units. An empty
  // text has a digest of its own, while a missing text gives an empty result.
  struct Case {
    OptionalText text;
    std::u16string digest;
  } cases[] = {
      {u"", u"d41d8cd98f00b204e9800998ecf8427e"},
      {u"poise", u"89b6ee94b2b2d8e43a8e469a27c02bd3"},
      {u"The quick brown fox jumps over the lazy dog", u"9e107d9d372bb6826bd81d3542a419d6"},
      {u"\uC548\uB155\uD558\uC138\uC694", u"209bebae3eb7363d9b080a66f9e306ef"},
      {u"\uADE0\uD615 \U0001F388", u"badaa7d10130edc27c8becdb63780a16"},
      // A lone surrogate is written as U+FFFD (EF BF BD).
      {u"\xD800", u"9b759040321a408a5c7768b4511287a6"},
      {std::nullopt, u""},
  };
  for (const auto& c : cases) EXPECT_EQ(ExtensionMethod::Md5Sum(c.text), c.digest) << ::testing::PrintToString(c.text);
}

TEST_F(ExtensionMethodTextTest, UnicodeChangesOnlyWhatUtf8CannotHold) {
  // Each unpaired surrogate becomes one U+FFFD, so the reversed pair gives two and the length does
  // not change. In the row with "b", the literal is split because the hex escape would otherwise
  // take the b as another digit.
  struct Case {
    std::u16string in;
    std::u16string out;
  } cases[] = {
      {u"", u""},
      {u"plain", u"plain"},
      {u"\uC548\uB155\U0001F388\u00e9", u"\uC548\uB155\U0001F388\u00e9"},
      {u"a\xD800" u"b", u"a\uFFFDb"},
      {u"\xDC00", u"\uFFFD"},
      {u"\xDF88\xD83C", u"\uFFFD\uFFFD"},  // a pair in the wrong order
  };
  for (const auto& c : cases) EXPECT_EQ(ExtensionMethod::Unicode(c.in), c.out) << ::testing::PrintToString(c.in);
}

TEST_F(ExtensionMethodTextTest, JoinBothForms) {
  // The delimiter goes between entries only, and empty entries count: two empty texts joined by
  // "|" give "|".
  struct ListCase {
    std::vector<std::u16string> list;
    std::u16string delimiter;
    std::u16string out;
  } lists[] = {
      {{}, u",", u""},
      {{u"a"}, u",", u"a"},
      {{u"a", u"b", u"c"}, u", ", u"a, b, c"},
      {{u"", u""}, u"|", u"|"},
      {{u"\uD55C", u"\U0001F388"}, u"", u"\uD55C\U0001F388"},
  };
  for (const auto& c : lists) EXPECT_EQ(ExtensionMethod::Join(c.list, c.delimiter), c.out);

  // Missing entries are joined as empty texts but keep their delimiters, so a missing, "b",
  // missing gives "-b-". A single missing entry gives an empty text, just like an empty array.
  struct ArrayCase {
    std::vector<OptionalText> array;
    std::u16string out;
  } arrays[] = {
      {{}, u""},
      {{std::nullopt}, u""},
      {{std::nullopt, u"b", std::nullopt}, u"-b-"},
      {{u"a", u"", u"c"}, u"a--c"},
  };
  // The explicit span selects the array form, whose entries may be missing; the list form above
  // takes plain texts.
  for (const auto& c : arrays) EXPECT_EQ(ExtensionMethod::Join(std::span<const OptionalText>(c.array), u"-"), c.out);
  // A default-constructed span has a null data pointer as well as zero length, unlike a view of an
  // ordinary array.
  EXPECT_EQ(ExtensionMethod::Join(std::span<const OptionalText>(), u"-"), u"");
}

}  // namespace
