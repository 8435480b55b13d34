#pragma once
// The player's progress, per mode: the current place in the stage ids (stage play) or the
// puzzle list (puzzle play), and the best result of every stage and puzzle cleared. Each
// run's game keeps its own (Quarvendo::Core::AppState, one per engine): read from the state
// folder's "progress.json" on first use and saved there after every change
// (SavedProgress.h), so a new launch plays on where the last one stopped. A state
// folder that cannot be written loses nothing in play: the game goes on in memory and says
// once that progress cannot be saved.
#include <filesystem>
#include <string>

#include "scene/SavedProgress.h"

namespace platform {
class Engine;
}

// What recording one finished attempt gave.
struct RecordedResult {
  float score = 0;
  int stars = 0;          // 0 for a defeat
  bool newBest = false;   // a success better than every earlier one (the first one included)
  bool hadBest = false;   // an earlier success was on record
  float previousBest = 0;
};

class UserDataManager {
 public:
  // The progress of the game `engine` runs, read on first use.
  static UserDataManager& Of(platform::Engine& engine);

  // Puzzle play's place in the puzzle list (the name is the shared index's of old).
  int CurrentPuzzleIndex() const { return _progress.puzzle.current; }
  // Stage play's place in the stage ids.
  int CurrentStageIndex() const { return _progress.stage.current; }
  // Fresh progress in memory: both places at 0, nothing cleared. The file is left alone.
  void Init();
  // The current stage was cleared: it counts as cleared, and play moves on to the next
  // stage id, wrapping to the first.
  void ClearStage();
  // The current puzzle was cleared: the same over the puzzle list.
  void ClearPuzzle();
  // Where Start continues: the first stage (puzzle) not cleared yet, else the current one.
  int StageToContinue() const;
  int PuzzleToContinue() const;
  // The first place of the list not cleared yet; the list's length when all are.
  int FirstUnclearedStage() const;
  int FirstUnclearedPuzzle() const;
  // Makes a place of the list current (the stage map's choice, the lobby's Start).
  void SelectStage(int index);
  void SelectPuzzle(int index);

  // Records a finished attempt; a success keeps the better of it and the best so far.
  RecordedResult RecordStage(int stageId, float score, bool success);
  RecordedResult RecordPuzzle(const std::string& puzzlePath, float score, bool success);
  // The best result on record, or null when the stage (puzzle) was never cleared.
  const PlayRecord* StageRecord(int stageId) const;
  const PlayRecord* PuzzleRecord(const std::string& puzzlePath) const;
  const SavedProgress& Progress() const { return _progress; }

  // Reads the saved progress again from the state folder (what a new launch does).
  void Load();
  // The file progress is kept in; empty without a state folder.
  std::filesystem::path File() const;

 private:
  void Advance(ModeProgress& mode, int count);
  RecordedResult Record(ModeProgress& mode, const std::string& key, float score, bool success);
  void Save();

  SavedProgress _progress;
  // Saving failed once (said once) or a file that could not be moved aside must not be
  // written over.
  bool _saveRefused = false;
  bool _saidUnsaved = false;
};
