#include "scene/PlayEvents.h"

#include <nlohmann/json.hpp>

#include "platform/app/Engine.h"
#include "scene/UserDataManager.h"

namespace PlayEvents {

namespace {

nlohmann::json Fields(const Attempt& a) {
  nlohmann::json f = {{"mode", a.puzzle ? "puzzle" : "stage"}, {"index", a.index}};
  if (a.puzzle) f["puzzle"] = a.puzzlePath;
  else f["stage"] = a.stageId;
  return f;
}

void Send(const Attempt& a, const char* what, nlohmann::json fields) {
  platform::Engine* engine = platform::Engine::Current();
  if (!engine) return;
  engine->Services().Analytics().RecordEvent(std::string(a.puzzle ? "puzzle_" : "stage_") + what, fields);
}

// Four places are enough to tell scores apart and keep lines short.
double Rounded(float score) { return static_cast<long>(static_cast<double>(score) * 10000 + 0.5) / 10000.0; }

}  // namespace

void Start(const Attempt& attempt) { Send(attempt, "start", Fields(attempt)); }

void Finish(const Attempt& attempt, float score) {
  nlohmann::json f = Fields(attempt);
  f["score"] = Rounded(score);
  Send(attempt, "finish", f);
}

void Result(const Attempt& attempt, const RecordedResult& result, bool success) {
  nlohmann::json f = Fields(attempt);
  f["score"] = Rounded(result.score);
  f["outcome"] = success ? "success" : "defeat";
  f["stars"] = result.stars;
  f["newBest"] = result.newBest;
  Send(attempt, "result", f);
}

}  // namespace PlayEvents
