/*
 * Checks how marked-up text becomes coloured runs and how UTF-8 bytes become code points. Both are
 * tables of input and exact expected output, so a new rule is usually one more row. Malformed
 * input is not rejected in either: a tag that cannot be understood stays visible as text, and
 * bytes that do not decode become U+FFFD.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/RichText.h"

using namespace platform;

namespace {

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGold = Color::FromRgb(0xffd54a);
constexpr Color kLime = Color::FromRgb(0x00ff00);

// Spells out text and colour of each run, so a failed comparison of two vectors can be read in the
// test output.
std::string Describe(const std::vector<TextRun>& runs) {
  std::string s;
  for (auto& r : runs)
    s += "[" + r.text + " " + std::to_string(r.color.r) + "," + std::to_string(r.color.g) + "," +
         std::to_string(r.color.b) + "," + std::to_string(r.color.a) + "]";
  return s;
}

TEST(RichTextTest, ParsesColourTagsAndKeepsEverythingElseAsText) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<TextRun> runs;
  };
  // Colours nest like a stack: in the nested case the first close tag returns to red and the
  // second to the base white. Runs are joined by resulting colour, not by tag, so a white tag over
  // white text yields the single run "ab". In #FF000080 the last pair is alpha, 0x80 = 128, giving
  // 128/255.
  const std::vector<Case> cases = {
      {"plain", "점수 87", {{"점수 87", kWhite}}},
      {"hex colour", "점수 <color=#ffd54a>87</color>점", {{"점수 ", kWhite}, {"87", kGold}, {"점", kWhite}}},
      {"named colour", "<color=red>실패</color>", {{"실패", kRed}}},
      {"names ignore case and may be quoted", "<color=\"Lime\">성공</color>", {{"성공", kLime}}},
      {"hex with alpha", "<color=#FF000080>a</color>", {{"a", {1, 0, 0, 128 / 255.0f}}}},
      {"nested tags restore the outer colour",
       "<color=red>a<color=lime>b</color>c</color>d",
       {{"a", kRed}, {"b", kLime}, {"c", kRed}, {"d", kWhite}}},
      {"an unclosed tag colours to the end", "x<color=red>y", {{"x", kWhite}, {"y", kRed}}},
      {"a stray close tag stays text", "a</color>b", {{"a</color>b", kWhite}}},
      {"an unknown colour name stays text", "<color=chartreuse>a</color>", {{"<color=chartreuse>a</color>", kWhite}}},
      {"a bad hex colour stays text", "<color=#12345>a", {{"<color=#12345>a", kWhite}}},
      {"other tags stay text", "<b>굵게</b>", {{"<b>굵게</b>", kWhite}}},
      {"a lone angle bracket", "1 < 2 > 0", {{"1 < 2 > 0", kWhite}}},
      {"an unterminated tag", "<color=red", {{"<color=red", kWhite}}},
      {"empty tag contents make no run", "<color=red></color>끝", {{"끝", kWhite}}},
      {"same colour runs merge", "<color=white>a</color>b", {{"ab", kWhite}}},
      {"empty text", "", {}},
  };
  for (const Case& c : cases) {
    auto runs = ParseRichText(c.text, kWhite);
    EXPECT_EQ(runs, c.runs) << c.name << ": got " << Describe(runs) << ", wanted " << Describe(c.runs);
  }
}

TEST(RichTextTest, BaseAlphaFadesTaggedRuns) {
  // Red by itself is opaque, yet its run must come out at 0.5, so that a fading label fades as a
  // whole.
  auto runs = ParseRichText("<color=red>a</color>b", {1, 1, 1, 0.5f});
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_FLOAT_EQ(runs[0].color.a, 0.5f);
  EXPECT_FLOAT_EQ(runs[1].color.a, 0.5f);
}

TEST(RichTextTest, DecodesUtf8AndReplacesMalformedSequences) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u32string cps;
  };
  // Replacement goes byte by byte in these cases: the cut-off EA B0 gives two U+FFFD and the
  // encoded surrogate ED A0 80 gives three. The literal "a\x80" "b" is split because a hex escape
  // takes every hex digit that follows, and b is one.
  const std::vector<Case> cases = {
      {"ascii", "ab", U"ab"},
      {"hangul syllables", "가힣", U"\uAC00\uD7A3"},
      {"four-byte", "\xF0\x9F\x98\x80", U"\U0001F600"},
      {"lone continuation byte", "a\x80" "b", U"a\uFFFDb"},
      {"truncated sequence at the end", "a\xEA\xB0", U"a\uFFFD\uFFFD"},
      {"overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
      {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) {
    std::vector<char32_t> out;
    DecodeUtf8(c.bytes, out);
    EXPECT_EQ(std::u32string(out.begin(), out.end()), c.cps) << c.name;
  }
}

}  // namespace
