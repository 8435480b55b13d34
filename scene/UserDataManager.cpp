#include "scene/UserDataManager.h"

#include "stage/PuzzleSettings.h"
#include "stage/StageSettings.h"

UserDataManager& UserDataManager::Instance() {
  static UserDataManager* instance = [] {
    auto* m = new UserDataManager();  // never released: progress lives as long as the process
    m->Init();
    return m;
  }();
  return *instance;
}

void UserDataManager::Advance(int count) {
  ++_currentPuzzleIndex;
  // Only ever one past the end in play; ">=" also brings back an index left beyond a
  // shorter list.
  if (_currentPuzzleIndex >= count) _currentPuzzleIndex = 0;
}

void UserDataManager::ClearStage() {
  auto settings = StageSettings::Instance();
  if (!settings) return;  // nothing to count against; the settings said why
  Advance(static_cast<int>(settings->StageIds().size()));
}

void UserDataManager::ClearPuzzle() {
  auto settings = PuzzleSettings::Instance();
  if (!settings) return;
  Advance(static_cast<int>(settings->PuzzleList().size()));
}
