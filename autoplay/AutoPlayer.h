#pragma once
// The built-in player. It runs as a frame hook on a real engine, in a window or headless,
// and plays as a person would: it looks at the screen (objects through the camera, UI
// rectangles and what shows, the gauge, the result labels), may read the authored content
// files to know an answer, and acts only through scripted touches on the normal input
// path. It never calls into the game's classes and never writes game state.
//
// The hook is shared by the modes: it paces the gestures, keeps the frame count, prints
// one JSON line per finished stage or puzzle on stdout, stops after --stages of them and
// gives the exit status. Each mode is a ModePlayer that, once per frame while no gesture
// is playing, looks at the screen and starts the next gesture.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "autoplay/Hands.h"
#include "autoplay/HumanHand.h"
#include "autoplay/SceneView.h"
#include "platform/app/Engine.h"

namespace autoplay {

enum class Mode { Stage, Puzzle };

struct AutoPlayOptions {
  Mode mode = Mode::Puzzle;
  int stages = -1;      // stop after this many finished stages or puzzles; -1: no limit
  bool paced = false;   // gestures at a pace a person can follow (a window)
  // Set: a person's hand, seeded so, misses each placement and turn a little (HumanHand).
  std::optional<uint32_t> humanSeed = std::nullopt;
  // Touches no piece: waits for the start arrangement to settle and reports its gauge as
  // an unfinished attempt (what a finish without a touch would be judged on).
  bool untouched = false;
  std::FILE* out = stdout;
};

// One finished stage or puzzle, as the JSON line reports it.
struct FinishedRun {
  std::string mode;   // "puzzle" or "stage"
  int index = 0;      // position in the settings' list, from 0
  std::string path;   // resource path of the stage or puzzle template
  float score = 0;    // the gauge when the finish button was pressed
  bool success = false;
  // False when the finish stayed shut and the player gave the attempt up (a failure).
  bool finished = true;
  long frames = 0;    // from the first frame of the attempt to its result
  int id = -1;        // the stage's id; -1 for a puzzle
  bool finishOpen = false;  // the finish button could be pressed when the score was read
};

class AutoPlayer;

// What a mode's player is handed each frame.
struct PlayContext {
  SceneView view;
  Hands& hands;
  const Pace& pace;
  long frame;
  AutoPlayer& player;
  HumanHand* human;  // null: the exact hand
  bool untouched;
  void Report(const FinishedRun& run);
  // Gives up with a reason; the run ends with exit status 1.
  void Fail(const std::string& why);
};

class ModePlayer {
 public:
  virtual ~ModePlayer() = default;
  virtual void Step(PlayContext& ctx) = 0;
};

class AutoPlayer : public platform::FrameHook {
 public:
  // Frames a run may take when --frames is not given: an hour of game time at 60 fps, or a
  // minute for each stage or puzzle asked for when that is more (a stage takes seconds).
  static constexpr int kFrameBudget = 60 * 60 * 60;
  static constexpr int kFramesPerRun = 60 * 60;
  static int FrameBudget(int stages);

  AutoPlayer(platform::Engine& engine, AutoPlayOptions options);
  ~AutoPlayer() override;
  AutoPlayer(const AutoPlayer&) = delete;
  AutoPlayer& operator=(const AutoPlayer&) = delete;

  void OnRender(platform::Engine& engine) override;

  const std::vector<FinishedRun>& Results() const { return _results; }
  bool Failed() const { return !_failure.empty(); }
  const std::string& Failure() const { return _failure; }
  bool Done() const { return _options.stages > 0 && static_cast<int>(_results.size()) >= _options.stages; }
  // 1 after a failure, or when the stages asked for were not finished and the run was not
  // cut short on purpose by --frames; otherwise 0.
  int ExitCode(bool framesGiven) const;

 private:
  friend struct PlayContext;
  void Report(const FinishedRun& run);
  void Fail(const std::string& why);

  platform::Engine& _engine;
  AutoPlayOptions _options;
  Pace _pace;
  Hands _hands;
  std::optional<HumanHand> _human;
  std::unique_ptr<ModePlayer> _mode;
  std::vector<FinishedRun> _results;
  std::string _failure;
  long _frame = 0;
  int _hashedAttempt = 0;  // the last of the engine's attempts whose hash a line carried
};

}  // namespace autoplay
