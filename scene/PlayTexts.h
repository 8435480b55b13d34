#pragma once
// The player-visible texts that the code composes, from the string tables of the content
// (content/Strings; the fixed labels name their keys in the scenes). A table's text with
// "{}" takes the number; one whose braces do not format is shown without it, after one
// warning, rather than stopping the game.
#include <string>

namespace PlayTexts {

// The score as a percentage, on the gauge: "87%".
std::string Percent(int percent);
// Under the stars of a success that beat every earlier one (the first one included).
std::string NewBest();
// Under the stars otherwise, when a success is on record: "최고 기록 93%".
std::string Best(int percent);
// The result's score line: "정답률 87%".
std::string ResultScore(int percent);

// The stage map's title on each of its tabs.
std::string MapStages();
std::string MapPuzzles();

}  // namespace PlayTexts
