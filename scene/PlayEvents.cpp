/*
 * Builds one analytics record per step of an attempt. Start, Finish and Result all begin with the
 * shared fields from Fields, add their own, and pass them to Send, which prefixes the event name
 * by mode and drops the record when there is no analytics.
 */
#include "scene/PlayEvents.h"

#include <nlohmann/json.hpp>

#include "platform/services/Analytics.h"
#include "scene/UserDataManager.h"

namespace PlayEvents {

namespace {

// Only the identifier that fits the mode is written: a puzzle's path or a stage's id, never both.
nlohmann::json Fields(const Attempt& a) {
  nlohmann::json f = {{"mode", a.puzzle ? "puzzle" : "stage"}, {"index", a.index}};
  if (a.puzzle) f["puzzle"] = a.puzzlePath;
  else f["stage"] = a.stageId;
  return f;
}

void Send(platform::services::IAnalytics* analytics, const Attempt& a, const char* what, nlohmann::json fields) {
  if (analytics) analytics->RecordEvent(std::string(a.puzzle ? "puzzle_" : "stage_") + what, fields);
}

// Four places are enough to tell scores apart and keep lines short.
double Rounded(float score) { return static_cast<long>(static_cast<double>(score) * 10000 + 0.5) / 10000.0; }

}  // namespace

void Start(platform::services::IAnalytics* analytics, const Attempt& attempt) { Send(analytics, attempt, "start", Fields(attempt)); }

void Finish(platform::services::IAnalytics* analytics, const Attempt& attempt, float score) {
  nlohmann::json f = Fields(attempt);
  // Rounded to four places: 0.93456 becomes 9346 / 10000 = 0.9346.
  f["score"] = Rounded(score);
  Send(analytics, attempt, "finish", f);
}

void Result(platform::services::IAnalytics* analytics, const Attempt& attempt, const RecordedResult& result,
            bool success) {
  nlohmann::json f = Fields(attempt);
  f["score"] = Rounded(result.score);
  f["outcome"] = success ? "success" : "defeat";
  f["stars"] = result.stars;
  f["newBest"] = result.newBest;
  Send(analytics, attempt, "result", f);
}

}  // namespace PlayEvents
