#pragma once
// The play events the analytics file holds, kept on this computer and never sent (off with
// POISE_NO_ANALYTICS=1): one line when a stage or puzzle starts, when its finish is pressed
// and when its result is known.
//   {"event":"stage_start","mode":"stage","index":3,"stage":4}
//   {"event":"stage_finish",...,"score":0.93}
//   {"event":"stage_result",...,"score":0.93,"outcome":"success","stars":3,"newBest":true}
// Puzzle events are the same with "puzzle_" names and "puzzle": its resource path.
#include <string>

struct RecordedResult;

namespace platform::services {
class IAnalytics;
}

namespace PlayEvents {

// What is played: a stage (its id) or a puzzle (its path), at its place in its list.
struct Attempt {
  bool puzzle = false;
  int index = 0;
  int stageId = -1;
  std::string puzzlePath;
};

// Each goes to the analytics of the engine that plays the attempt (none: nothing is recorded).
void Start(platform::services::IAnalytics* analytics, const Attempt& attempt);
void Finish(platform::services::IAnalytics* analytics, const Attempt& attempt, float score);
void Result(platform::services::IAnalytics* analytics, const Attempt& attempt, const RecordedResult& result,
            bool success);

}  // namespace PlayEvents
