#pragma once
// The score bands and success chances that decide a finished stage, the tolerances of the
// score calculators and the puzzles of puzzle mode, authored in "Settings/PuzzleSettings"
// and held by the resources' cache once loaded. A failed load is tried again, and said
// again, on every access.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/resources/Fields.h"
#include "platform/resources/SettingsAsset.h"
#include "platform/resources/Template.h"

class PuzzleSettings : public platform::SettingsAsset {
 public:
  static constexpr const char* kPath = "Settings/PuzzleSettings";

  static void Describe(platform::Fields<PuzzleSettings>& f) {
    using T = PuzzleSettings;
    f.Private("_star1Percent", &T::_star1Percent)
        .Private("_star2Percent", &T::_star2Percent)
        .Private("_star3Percent", &T::_star3Percent)
        .Private("_star1SuccessPercent", &T::_star1SuccessPercent)
        .Private("_star2SuccessPercent", &T::_star2SuccessPercent)
        .Private("_star3SuccessPercent", &T::_star3SuccessPercent)
        .Private("_successSupportFixtureDegrees", &T::_successSupportFixtureDegrees)
        .Private("_successSupportFixtureDistance", &T::_successSupportFixtureDistance)
        .Private("_successAngleY", &T::_successAngleY)
        .Private("_successAngleZ", &T::_successAngleZ)
        .Private("_puzzles", &T::_puzzles);
  }

  // The asset from the resources' cache; empty (with an error line) when it could not be
  // loaded.
  static std::shared_ptr<PuzzleSettings> Get();
  // Refuses tolerances the scores divide by zero with (an exact match would score NaN).
  bool Validate(platform::LoadContext& ctx) override;

  // Puzzle templates in order of play (their component type joins with puzzle mode).
  const std::vector<std::shared_ptr<platform::Template>>& PuzzleList() const { return _puzzles; }
  // The puzzle at `index` (puzzle play's place in progress), the first one when the index
  // is out of range; empty (with an error line) when there are no puzzles at all.
  std::shared_ptr<platform::Template> GetCurrentPuzzle(int index) const;
  // The resource path the puzzle at `index` was loaded from ("Puzzle/Puzzle_003"); empty
  // outside the list. Progress keeps puzzles by it.
  std::string PuzzlePath(int index) const;

  float Star1Percent() const { return _star1Percent; }
  float Star2Percent() const { return _star2Percent; }
  float Star3Percent() const { return _star3Percent; }
  float Star1SuccessPercent() const { return _star1SuccessPercent; }
  float Star2SuccessPercent() const { return _star2SuccessPercent; }
  float Star3SuccessPercent() const { return _star3SuccessPercent; }
  float SuccessSupportFixtureDegrees() const { return _successSupportFixtureDegrees; }
  // The direction score's threshold, 1 + cos of the setting. The shipped tuning treats the
  // authored degrees as radians here; scores depend on it.
  float SuccessDotValue() const { return 1 + std::cos(_successSupportFixtureDegrees); }
  float SuccessSupportFixtureDistance() const { return _successSupportFixtureDistance; }
  float SuccessAngleY() const { return _successAngleY; }
  float SuccessAngleZ() const { return _successAngleZ; }

 private:
  float _star1Percent = 0.6f;
  float _star2Percent = 0.75f;
  float _star3Percent = 0.9f;
  float _star1SuccessPercent = 0.6f;
  float _star2SuccessPercent = 0.8f;
  float _star3SuccessPercent = 1.0f;
  float _successSupportFixtureDegrees = 20;
  float _successSupportFixtureDistance = 0.05f;
  float _successAngleY = 15;
  float _successAngleZ = 15;
  std::vector<std::shared_ptr<platform::Template>> _puzzles;
};
