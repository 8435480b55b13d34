#pragma once
// The player's progress for this run: one index into the stage ids (stage play) or the
// puzzle list (puzzle play). Kept in memory only, so every launch starts at 0.
class UserDataManager {
 public:
  static UserDataManager& Instance();

  int CurrentPuzzleIndex() const { return _currentPuzzleIndex; }
  void Init() { _currentPuzzleIndex = 0; }
  // The current stage was cleared: on to the next stage id, wrapping to the first.
  void ClearStage();
  // The current puzzle was cleared: on to the next puzzle, wrapping to the first.
  void ClearPuzzle();

 private:
  UserDataManager() = default;
  void Advance(int count);

  int _currentPuzzleIndex = 0;
};
