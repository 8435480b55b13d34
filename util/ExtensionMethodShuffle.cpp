// In-place shuffles drawing from the process-wide random source (main thread only).
#include <climits>
#include <utility>

#include "platform/math/Random.h"
#include "util/ExtensionMethod.h"

namespace Quarvendo::Util {

namespace {

// Five passes; in each, element j of the first half (in order) changes place with a random
// element of the second half.
template <typename T>
void HalfSwapPasses(std::span<T> list) {
  const size_t half = list.size() / 2;
  if (half == 0 || half > static_cast<size_t>(INT_MAX)) return;
  const int h = static_cast<int>(half);
  for (int pass = 0; pass < 5; ++pass)
    for (int j = 0; j < h; ++j) {
      const int a = platform::Random::Range(0, h);
      std::swap(list[static_cast<size_t>(j)], list[static_cast<size_t>(h + a)]);
    }
}

}  // namespace

void ExtensionMethod::ShuffleStringList(std::span<Text> list) { HalfSwapPasses(list); }

void ExtensionMethod::ShuffleStringList(std::vector<Text>& list) { HalfSwapPasses(std::span<Text>(list)); }

void ExtensionMethod::ShuffleIntList(std::vector<int32_t>& list) { HalfSwapPasses(std::span<int32_t>(list)); }

void ExtensionMethod::ShuffleIntArray(std::span<int32_t> list) {
  const size_t n = list.size();
  if (n >= 4) {
    HalfSwapPasses(list);
    return;
  }
  // Fewer than two elements have nothing to swap with (and the draw below would point past
  // the end); for two or three the range [1, n - 1) always gives 1.
  if (n < 2) return;
  const int r = platform::Random::Range(1, static_cast<int>(n) - 1);
  std::swap(list[0], list[static_cast<size_t>(r)]);
}

}  // namespace Quarvendo::Util
