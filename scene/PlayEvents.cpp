#include "scene/PlayEvents.h"

#include <nlohmann/json.hpp>

#include "platform/app/Engine.h"
#include "platform/app/ReplaySession.h"
#include "platform/app/StateHash.h"
#include "platform/services/Services.h"
#include "stage/StageSettings.h"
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
  platform::services::Services::Analytics().RecordEvent(std::string(a.puzzle ? "puzzle_" : "stage_") + what, fields);
}

// Four places are enough to tell scores apart and keep lines short.
double Rounded(float score) { return static_cast<long>(static_cast<double>(score) * 10000 + 0.5) / 10000.0; }

}  // namespace

void Start(platform::Engine& engine, const Attempt& attempt) {
  Send(attempt, "start", Fields(attempt));
  engine.Replays().AttemptStarted();
}

void Finish(const Attempt& attempt, float score) {
  nlohmann::json f = Fields(attempt);
  f["score"] = Rounded(score);
  Send(attempt, "finish", f);
}

void Result(platform::Engine& engine, const Attempt& attempt, const RecordedResult& result, bool success) {
  nlohmann::json f = Fields(attempt);
  f["score"] = Rounded(result.score);
  f["outcome"] = success ? "success" : "defeat";
  f["stars"] = result.stars;
  f["newBest"] = result.newBest;
  Send(attempt, "result", f);
  {
    // The result line a replay of this attempt must end with too.
    nlohmann::json line = {{"mode", attempt.puzzle ? "puzzle" : "stage"}, {"index", attempt.index}};
    if (!attempt.puzzle) line["id"] = attempt.stageId;
    line["path"] = attempt.puzzle ? attempt.puzzlePath : StageSettings::StagePath(attempt.stageId);
    line["score"] = Rounded(result.score);
    line["outcome"] = success ? "success" : "defeat";
    line["stars"] = result.stars;
    platform::StateBytes game;
    game.Text("result").F32(result.score).I64(result.stars).Flag(success).Flag(result.newBest);
    engine.Replays().AttemptEnded(engine, line, game.Bytes());
  }
}

}  // namespace PlayEvents
