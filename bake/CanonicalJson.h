#pragma once
// The one way the content tools write JSON, so that a file they rewrite changes only where
// a value changed and a rerun changes no byte:
// - keys in the order they stand (an ordered document), one per line;
// - one space of indent per level; ", " between inline items and ": " after keys;
// - an array of plain values only (numbers, strings, true/false/null) on one line,
//   "[1, 2.5, \"a\"]"; empty arrays and objects as "[]" and "{}";
// - numbers in their shortest exact form (2.5, 30, 8.799999999999999), UTF-8 unescaped;
// - a newline at the end.
// scripts/stage_content.py writes the same form (its dumps()).
#include <string>

#include <nlohmann/json.hpp>

namespace bake {

std::string CanonicalJson(const nlohmann::ordered_json& doc);

// A measured value as the tools write it: rounded to kDecimals places, an integral value
// as an integer, never "-0".
inline constexpr int kDecimals = 4;
nlohmann::ordered_json Measured(double value);

}  // namespace bake
