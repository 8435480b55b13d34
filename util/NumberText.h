#pragma once
// Numbers read from and written as text (UTF-8). Reading goes through the C library's
// parsers in the current locale (the executable runs in the "C" locale); the whole text must
// be the number, white space around it aside. Writing gives the shortest text that reads
// back as the same value, whatever the locale.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Quarvendo::Util {

// Out of range is a failure (a value too small to represent reads as the nearest one).
std::optional<float> ParseFloatText(std::string_view text);
std::optional<double> ParseDoubleText(std::string_view text);
// Decimal with an optional sign; out of range is a failure.
std::optional<int32_t> ParseInt32Text(std::string_view text);
std::optional<int64_t> ParseInt64Text(std::string_view text);

std::string FloatText(float value);
std::string DoubleText(double value);
// At least `digits` digits after the sign, as a "000" pattern writes it: 7 → "007",
// -1 → "-001" (a sign inside the zeros, "-01", reads as no pattern at all), 1234 → "1234".
std::string PaddedIntText(int64_t value, int digits);

}  // namespace Quarvendo::Util
