#pragma once
// The player-visible texts that the code composes (the fixed labels live in the scenes'
// content). Kept together so that they move into a string table as one.
namespace PlayTexts {

// The score as a percentage, on the gauge and on the result: "87%".
inline constexpr const char* kPercent = "{}%";
// Under the stars of a success that beat every earlier one (the first one included).
inline constexpr const char* kNewBest = "새 최고 기록!";
// Under the stars otherwise, when a success is on record: "최고 기록 93%".
inline constexpr const char* kBest = "최고 기록 {}%";
// The result's score line: "정답률 87%".
inline constexpr const char* kResultScore = "정답률 {}%";

// The stage map's title on each of its tabs.
inline constexpr const char* kMapStages = "스테이지";
inline constexpr const char* kMapPuzzles = "퍼즐";

}  // namespace PlayTexts
