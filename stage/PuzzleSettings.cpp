#include "stage/PuzzleSettings.h"

#include "platform/core/Log.h"
#include "platform/resources/ContentPaths.h"
#include "platform/resources/Resources.h"
#include "scene/UserDataManager.h"

POISE_TYPE(PuzzleSettings);
POISE_CONTENT_PATH(PuzzleSettings, PuzzleSettings::kPath);

std::shared_ptr<PuzzleSettings> PuzzleSettings::Instance() {
  if (_instance) return _instance;
  _instance = platform::Resources::Load<PuzzleSettings>(kPath);
  if (!_instance) platform::Log::Error("[PuzzleSettings] 셋팅 정보를 불러오지 못했습니다.");
  return _instance;
}

std::shared_ptr<platform::Template> PuzzleSettings::GetCurrentPuzzle() const {
  if (_puzzles.empty()) {
    platform::Log::Error("[PuzzleSettings.GetCurrentPuzzle] there are no puzzles in the settings");
    return nullptr;
  }
  int index = UserDataManager::Instance().CurrentPuzzleIndex();
  if (index < 0 || index >= static_cast<int>(_puzzles.size())) index = 0;
  return _puzzles[static_cast<size_t>(index)];
}
