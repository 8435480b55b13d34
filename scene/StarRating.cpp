/*
 * Turns a success's score into stars by testing the highest band first, with one star as the
 * floor.
 */
#include "scene/StarRating.h"

#include "stage/PuzzleSettings.h"

int StarsFor(float score, const PuzzleSettings& s) {
  if (score >= s.Star3Percent()) return 3;
  if (score >= s.Star2Percent()) return 2;
  return 1;
}

int StarsFor(float score) {
  if (auto settings = PuzzleSettings::Get()) return StarsFor(score, *settings);
  return StarsFor(score, PuzzleSettings());
}
