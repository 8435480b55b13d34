/*
 * Reports an attempt to the engine's replay session. Ended derives two records from the same
 * result: a readable JSON line and a byte string for the state hash.
 */
#include "scene/AttemptReplay.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/app/Engine.h"
#include "platform/app/ReplaySession.h"
#include "platform/app/StateHash.h"
#include "scene/UserDataManager.h"
#include "stage/StageSettings.h"

namespace AttemptReplay {

namespace {
// Four places, as the built-in player's lines give the score; the hash holds it exactly.
double Rounded(float score) { return std::round(static_cast<double>(score) * 10000) / 10000.0; }
}  // namespace

void Started(platform::Engine& engine) { engine.Replays().AttemptStarted(); }

void Ended(platform::Engine& engine, const PlayEvents::Attempt& attempt, const RecordedResult& result, bool success) {
  nlohmann::json line = {{"mode", attempt.puzzle ? "puzzle" : "stage"}, {"index", attempt.index}};
  if (!attempt.puzzle) line["id"] = attempt.stageId;
  line["path"] = attempt.puzzle ? attempt.puzzlePath : StageSettings::StagePath(attempt.stageId);
  // Rounded for the line only: 0.123456 is written as 0.1235.
  line["score"] = Rounded(result.score);
  line["outcome"] = success ? "success" : "defeat";
  line["stars"] = result.stars;
  platform::StateBytes game;
  // The order and types of these fields shape the bytes, so changing either changes the hash of an
  // identical result. newBest counts here although the line leaves it out.
  game.Text("result").F32(result.score).I64(result.stars).Flag(success).Flag(result.newBest);
  engine.Replays().AttemptEnded(engine, line, game.Bytes());
}

}  // namespace AttemptReplay
