#pragma once
// Stars of a finished stage or puzzle, from the score bands of the puzzle settings: one star
// from _star1Percent, two from _star2Percent, three from _star3Percent. A success always
// earns at least one (a puzzle can be solved below the first band); a defeat earns none.
class PuzzleSettings;

constexpr int kMaxStars = 3;

// Stars of a success scored `score` (0..1) under `settings`.
int StarsFor(float score, const PuzzleSettings& settings);
// The same under the loaded settings (the default bands without them).
int StarsFor(float score);
