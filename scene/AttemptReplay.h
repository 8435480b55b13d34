#pragma once
// Marks an attempt (a stage or a puzzle) for the engine's replays: where it starts, and its
// end with the result line a replay of it must end with too (mode, place, stage id or
// puzzle path, score, outcome, stars) and the game's part of the state hash (the exact
// score, stars, outcome). The engine takes the hash and keeps the replay
// (platform/app/ReplaySession.h).
#include "scene/PlayEvents.h"

struct RecordedResult;

namespace platform {
class Engine;
}

namespace AttemptReplay {

void Started(platform::Engine& engine);
void Ended(platform::Engine& engine, const PlayEvents::Attempt& attempt, const RecordedResult& result, bool success);

}  // namespace AttemptReplay
