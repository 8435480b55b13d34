#include "stage/PuzzleSettings.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/resources/ContentPaths.h"
#include "platform/resources/Resources.h"

POISE_TYPE(PuzzleSettings);
POISE_CONTENT_PATH(PuzzleSettings, PuzzleSettings::kPath);

std::shared_ptr<PuzzleSettings> PuzzleSettings::Get() {
  auto settings = platform::Resources::Load<PuzzleSettings>(kPath);
  if (!settings) platform::Log::Error("[PuzzleSettings] 셋팅 정보를 불러오지 못했습니다.");
  return settings;
}

bool PuzzleSettings::Validate(platform::LoadContext& ctx) {
  const int before = ctx.ErrorCount();
  // Within the tolerance a score falls by d / tolerance: none would leave a perfect angle 0 / 0.
  auto tolerance = [&](float value, const char* field) {
    if (!(value > 0) || !std::isfinite(value)) ctx.Error(field, "an angle tolerance must be a positive number of degrees");
  };
  tolerance(_successAngleY, "_successAngleY");
  tolerance(_successAngleZ, "_successAngleZ");
  // The direction score divides by 2 - (1 + cos(value)): a value whose cosine is 1 (0, or a
  // whole number of turns in the radians it is read as) leaves a perfect direction 0 / 0.
  if (!std::isfinite(_successSupportFixtureDegrees) || SuccessDotValue() >= 2)
    ctx.Error("_successSupportFixtureDegrees", "a direction tolerance must leave some room (its cosine below 1)");
  return ctx.ErrorCount() == before;
}

std::shared_ptr<platform::Template> PuzzleSettings::GetCurrentPuzzle(int index) const {
  if (_puzzles.empty()) {
    platform::Log::Error("[PuzzleSettings.GetCurrentPuzzle] there are no puzzles in the settings");
    return nullptr;
  }
  if (index < 0 || index >= static_cast<int>(_puzzles.size())) index = 0;
  return _puzzles[static_cast<size_t>(index)];
}

std::string PuzzleSettings::PuzzlePath(int index) const {
  if (index < 0 || index >= static_cast<int>(_puzzles.size())) return {};
  return platform::Resources::PathOf(_puzzles[static_cast<size_t>(index)].get());
}
