#pragma once
// Scores the player's arrangement of a puzzle's pieces against the pose they stood in
// when Init recorded it (the pose authored in the template), and decides the finish.
// Without data (a refused Init, or after Release) it scores 0 and every check fails.
#include <vector>

#include "puzzle/PuzzleAnswerData.h"

class PuzzleAnswer {
 public:
  void Init(const std::vector<PuzzlePiece>* puzzlePieceList);
  void Release();
  // The mean of all checks of all pieces, 0..1; also what keeps the correct flags current.
  // Allocates nothing.
  float GetCurrentScore();
  // Every piece correct, on the flags of the last evaluation; hands every piece to
  // CheckScore (correct) or FullPhysic (not).
  bool CheckAnswer();
  bool HasData() const { return _hasData; }
  float TotalScore() const { return _totalScore; }

 private:
  bool CheckSupportFixtureIsItCorrect(const PuzzleAnswerData* data) const;
  const PuzzleAnswerData* GetData(const ::Stuff* stuff) const;

  std::vector<PuzzleAnswerData> _datas;
  bool _hasData = false;
  float _totalScore = 0;
};
