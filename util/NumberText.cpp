#include "util/NumberText.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <fmt/format.h>

namespace Quarvendo::Util {

namespace {

// Runs a C parser over the text and accepts it when it used everything but trailing
// white space. The copy gives the parser its terminating zero; a zero inside the text
// stops the parser early and so fails the whole-text rule.
template <typename T, typename Parse>
std::optional<T> WholeText(std::string_view text, Parse parse) {
  const std::string copy(text);
  const char* begin = copy.c_str();
  char* end = nullptr;
  errno = 0;
  T value = parse(begin, &end);
  const bool rangeError = errno == ERANGE;
  if (end == begin) return std::nullopt;
  for (const char* p = end; p != begin + copy.size(); ++p)
    if (!std::isspace(static_cast<unsigned char>(*p))) return std::nullopt;
  if constexpr (std::is_floating_point_v<T>) {
    if (rangeError && std::isinf(value)) return std::nullopt;
  } else {
    if (rangeError) return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<float> ParseFloatText(std::string_view text) {
  return WholeText<float>(text, [](const char* s, char** e) { return std::strtof(s, e); });
}

std::optional<double> ParseDoubleText(std::string_view text) {
  return WholeText<double>(text, [](const char* s, char** e) { return std::strtod(s, e); });
}

std::optional<int64_t> ParseInt64Text(std::string_view text) {
  return WholeText<int64_t>(text, [](const char* s, char** e) { return static_cast<int64_t>(std::strtoll(s, e, 10)); });
}

std::optional<int32_t> ParseInt32Text(std::string_view text) {
  std::optional<int64_t> wide = ParseInt64Text(text);
  if (!wide || *wide < std::numeric_limits<int32_t>::min() || *wide > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return static_cast<int32_t>(*wide);
}

std::string FloatText(float value) { return fmt::format("{}", value); }

std::string DoubleText(double value) { return fmt::format("{}", value); }

std::string PaddedIntText(int64_t value, int digits) {
  // The magnitude as unsigned: the most negative value has none of its own.
  const uint64_t magnitude = value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  return fmt::format("{}{:0{}}", value < 0 ? "-" : "", magnitude, std::max(digits, 1));
}

}  // namespace Quarvendo::Util
