// The shuffles draw from the process-wide random source, so every case seeds it first.
#include <algorithm>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/math/Random.h"
#include "util/ExtensionMethod.h"

using platform::Random;
using Quarvendo::Util::ExtensionMethod;

namespace {

// Every form, as a shuffle of integers 1..n (the text forms shuffle their decimal texts).
struct Form {
  const char* name;
  std::function<std::vector<int>(std::vector<int>)> shuffle;
};

std::vector<std::u16string> AsTexts(const std::vector<int>& v) {
  std::vector<std::u16string> out;
  for (int i : v) {
    std::string s = std::to_string(i);
    out.emplace_back(s.begin(), s.end());
  }
  return out;
}

std::vector<int> AsInts(const std::vector<std::u16string>& v) {
  std::vector<int> out;
  for (const auto& s : v) out.push_back(ExtensionMethod::IntValue(s));
  return out;
}

const std::vector<Form>& Forms() {
  static const std::vector<Form> forms{
      {"ShuffleIntList",
       [](std::vector<int> v) {
         ExtensionMethod::ShuffleIntList(v);
         return v;
       }},
      {"ShuffleIntArray",
       [](std::vector<int> v) {
         ExtensionMethod::ShuffleIntArray(std::span<int>(v));
         return v;
       }},
      {"ShuffleStringList (list)",
       [](std::vector<int> v) {
         auto texts = AsTexts(v);
         ExtensionMethod::ShuffleStringList(texts);
         return AsInts(texts);
       }},
      {"ShuffleStringList (array)",
       [](std::vector<int> v) {
         auto texts = AsTexts(v);
         ExtensionMethod::ShuffleStringList(std::span<std::u16string>(texts));
         return AsInts(texts);
       }},
  };
  return forms;
}

std::vector<int> OneTo(int n) {
  std::vector<int> v(static_cast<size_t>(n));
  std::iota(v.begin(), v.end(), 1);
  return v;
}

TEST(ExtensionMethodShuffleTest, FixedOutcomesWhateverTheSeed) {
  // With two or three elements only the first two can trade places, and they always do.
  struct Case {
    std::vector<int> in, out;
  } cases[] = {{{}, {}}, {{7}, {7}}, {{1, 2}, {2, 1}}, {{1, 2, 3}, {2, 1, 3}}};
  for (uint32_t seed : {1u, 2u, 99u, 12345u})
    for (const auto& c : cases)
      for (const Form& f : Forms()) {
        SCOPED_TRACE(std::string(f.name) + " seed " + std::to_string(seed) + " n " + std::to_string(c.in.size()));
        Random::Seed(seed);
        EXPECT_EQ(f.shuffle(c.in), c.out);
      }
}

// For four or more elements every form makes 5 passes of h = n / 2 draws in [0, h), each
// swapping element j with element h + draw. The expected order replays the same draws.
TEST(ExtensionMethodShuffleTest, FivePassesOfHalfSwapsFromTheSharedSource) {
  for (int n : {4, 5, 8, 9, 16})
    for (uint32_t seed : {3u, 42u, 2024u})
      for (const Form& f : Forms()) {
        SCOPED_TRACE(std::string(f.name) + " n " + std::to_string(n) + " seed " + std::to_string(seed));
        const int h = n / 2;
        Random::Seed(seed);
        std::vector<int> draws;
        for (int k = 0; k < 5 * h; ++k) draws.push_back(Random::Range(0, h));
        const int nextAfter = Random::Range(0, 1 << 30);
        std::vector<int> expected = OneTo(n);
        for (int pass = 0, k = 0; pass < 5; ++pass)
          for (int j = 0; j < h; ++j, ++k) std::swap(expected[j], expected[h + draws[k]]);

        Random::Seed(seed);
        std::vector<int> got = f.shuffle(OneTo(n));
        EXPECT_EQ(got, expected);
        // Exactly those draws were taken from the source, no more.
        EXPECT_EQ(Random::Range(0, 1 << 30), nextAfter);
        if (n % 2 == 1) {
          EXPECT_EQ(got.back(), n);
        }
        std::vector<int> sorted = got;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, OneTo(n));
      }
}

TEST(ExtensionMethodShuffleTest, DifferentSeedsGiveDifferentOrders) {
  std::vector<std::vector<int>> seen;
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    Random::Seed(seed);
    std::vector<int> v = OneTo(10);
    ExtensionMethod::ShuffleIntList(v);
    if (std::find(seen.begin(), seen.end(), v) == seen.end()) seen.push_back(v);
  }
  EXPECT_GE(seen.size(), 6u);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), OneTo(10)), 0);
}

}  // namespace
