/*
 * Builds one PuzzleAnswerData per piece and turns their check scores into a single fraction. Init
 * has to run while the pieces still stand in the solved pose, because that pose becomes the
 * answer. GetCurrentScore refreshes the flags that CheckAnswer reads, so it must run after the
 * last move and before the check.
 */
#include "puzzle/PuzzleAnswer.h"

#include "platform/core/Log.h"
#include "util/NumberText.h"

void PuzzleAnswer::Init(const std::vector<PuzzlePiece>* puzzlePieceList) {
  if (!puzzlePieceList || puzzlePieceList->empty()) {
    platform::Log::Error("[PuzzleAnswer.Init] 초기화 인자가 잘못되었습니다.");
    return;
  }
  _datas.clear();
  // A second Init replaces the list, so the divisor starts again with it.
  _totalScore = 0;
  _datas.reserve(puzzlePieceList->size());
  _hasData = true;
  for (const PuzzlePiece& piece : *puzzlePieceList) {
    _datas.emplace_back().Init(piece);
    _totalScore += _datas.back().TotalScore();
  }
  platform::Log::Info("Total Score: " + Quarvendo::Util::FloatText(_totalScore));
}

void PuzzleAnswer::Release() {
  _datas.clear();
  _hasData = false;
}

float PuzzleAnswer::GetCurrentScore() {
  if (!_hasData || _totalScore == 0) return 0;
  float sum = 0;
  for (PuzzleAnswerData& d : _datas) sum += d.CurrentScore();
  // Pieces with 3 and 1 checks give a divisor of 4, so check scores adding up to 3 make 0.75.
  return sum / _totalScore;
}

const PuzzleAnswerData* PuzzleAnswer::GetData(const ::Stuff* stuff) const {
  for (const PuzzleAnswerData& d : _datas)
    if (d.GetPuzzlePiece().Stuff.Get() == stuff) return &d;
  return nullptr;
}

bool PuzzleAnswer::CheckSupportFixtureIsItCorrect(const PuzzleAnswerData* data) const {
  if (!data) return false;
  const PuzzlePiece& piece = data->GetPuzzlePiece();
  if (!piece.SupportFixture) return true;
  // A fixture that is not itself in the list fails the piece. The fixture's own support is not
  // followed here; CheckAnswer judges it when its loop reaches that piece.
  const PuzzleAnswerData* fixture = GetData(piece.SupportFixture.Get());
  return fixture ? fixture->IsItCorrect() : false;
}

bool PuzzleAnswer::CheckAnswer() {
  if (!_hasData) return false;
  bool result = true;
  for (const PuzzleAnswerData& d : _datas) {
    const ::Stuff* stuff = d.GetPuzzlePiece().Stuff.Get();
    std::string name = stuff ? stuff->GetObject().Name() : std::string();
    if (d.IsItCorrect() && CheckSupportFixtureIsItCorrect(&d)) {
      platform::Log::Info("    <color=#55ff88>[It is Correct]</color> " + name);
      continue;
    }
    platform::Log::Info("    <color=#ff8855>[It is not Correct]</color> " + name);
    result = false;
    // One wrong piece settles the result, so the pieces after it are neither checked nor logged.
    break;
  }
  EStuffPhysicState target = result ? EStuffPhysicState::CheckScore : EStuffPhysicState::FullPhysic;
  for (const PuzzleAnswerData& d : _datas)
    if (::Stuff* stuff = d.GetPuzzlePiece().Stuff.Get()) stuff->ChangePhysicState(target);
  return result;
}
