/*
 * Plays each listed stage and puzzle with no piece touched and turns the outcomes into a list of
 * problems, at most one per entry. Stages come first, then puzzles, and an entry's position in its
 * list is the index handed to the attempt. An entry that cannot be played is reported as well, not
 * passed over.
 */
#include "bake/StartCheck.h"

#include <fmt/format.h>

#include "autoplay/ContentFiles.h"
#include "autoplay/StageKey.h"
#include "bake/AttemptRunner.h"
#include "scene/IngameSceneUI_Ingame.h"

namespace bake {

std::vector<StartProblem> StartCheck::CheckAll() {
  std::vector<StartProblem> out;
  ScopedStateFolder state;
  std::string error;
  struct Item {
    autoplay::Mode mode;
    std::vector<std::string> paths;
  };
  std::vector<std::string> stages;
  for (int id : autoplay::StageListFromContent(&error)) stages.push_back(autoplay::StagePathOf(id));
  const Item items[] = {{autoplay::Mode::Stage, stages},
                        {autoplay::Mode::Puzzle,
                         autoplay::ContentList<std::string>("Settings/PuzzleSettings", "_puzzles", &error)}};
  const float mark = IngameSceneUI_Ingame::kFinishThreshold;
  for (const Item& item : items)
    for (size_t i = 0; i < item.paths.size(); ++i) {
      AttemptOutcome o = RunAttempt({.mode = item.mode, .index = static_cast<int>(i), .untouched = true});
      const std::string file = item.paths[i] + ".json";
      if (!o.ok) {
        out.push_back({file, "its start could not be played untouched: " + o.failure});
        continue;
      }
      // Either sign is enough: a score exactly at the mark counts, and so does an open finish
      // whatever the score.
      if (o.run.score >= mark || o.run.finishOpen)
        out.push_back({file, fmt::format("the start arrangement scores {:.3f} once its pieces settle, at or above the "
                                         "pass mark {:.2f}: it is solved without a touch",
                                         o.run.score, mark)});
    }
  return out;
}

}  // namespace bake
