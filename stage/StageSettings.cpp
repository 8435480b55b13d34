/*
 * Registers the stage settings with their content path and declares which stage templates may
 * exist and which must. Game code gets the asset through the resources' cache, while the path
 * listing makes a separate, quiet load of its own. Validation reports bad values to the load
 * context, and the random picks still cope with an empty curve list themselves.
 */
#include "stage/StageSettings.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/math/Random.h"
#include "platform/resources/ContentPaths.h"
#include "platform/resources/Resources.h"
#include "platform/resources/Template.h"
#include "util/NumberText.h"

POISE_TYPE(StageSettings);
POISE_CONTENT_PATH(StageSettings, StageSettings::kPath);
// Stage templates go by id, "Stage/Stage_{0:000}": the stage-play state loads those of
// _stageIds and the stage test scene any id it is given, so every such file is loadable,
// and every listed id must have one.
POISE_CONTENT_FAMILY(platform::Template, "Stage/Stage_[0-9]{3,}", &StageSettings::ListedStagePaths);

// Has to keep giving names that the content family's pattern above matches, which asks for three
// or more digits.
std::string StageSettings::StagePath(int stageId) { return "Stage/Stage_" + Quarvendo::Util::PaddedIntText(stageId, 3); }

std::vector<std::string> StageSettings::ListedStagePaths() {
  // Read fresh and not kept, and quietly: validation reports the settings' own faults.
  std::vector<std::string> paths;
  auto settings = std::static_pointer_cast<StageSettings>(platform::Resources::LoadAny(
      typeid(StageSettings), kPath, platform::LoadOptions{.quiet = true, .silent = true}));
  // Settings that fail to load list no stages, so no template is called missing on their account.
  if (settings)
    for (int id : settings->StageIds()) paths.push_back(StagePath(id));
  return paths;
}

std::shared_ptr<StageSettings> StageSettings::Get() {
  auto settings = platform::Resources::Load<StageSettings>(kPath);
  if (!settings) platform::Log::Error("[StageSettings] 셋팅 정보를 불러오지 못했습니다.");
  return settings;
}

const platform::Curve& StageSettings::Pick(const std::vector<platform::Curve>& curves, const char* what) {
  // Static because the fallback is returned by reference and must outlive the call.
  static const platform::Curve kFlat;
  if (curves.empty()) {
    platform::Log::Errorf("[StageSettings.{}] no curve to pick from", what);
    return kFlat;
  }
  int n = static_cast<int>(curves.size());
  // The upper bound is exclusive: three curves give Range(0, 2), so index 0 or 1, and a single
  // curve gives Range(0, 0), so index 0.
  return curves[static_cast<size_t>(platform::Random::Range(0, n - 1))];
}

const platform::Curve& StageSettings::GetRandomCurveForSuccess() const {
  return Pick(_curvesForSuccessShake, "GetRandomCurveForSuccess");
}

const platform::Curve& StageSettings::GetRandomCurveForDefeat() const {
  return Pick(_curvesForDefeatShake, "GetRandomCurveForDefeat");
}

bool StageSettings::Validate(platform::LoadContext& ctx) {
  int before = ctx.ErrorCount();
  if (_stageIds.empty()) ctx.Error("_stageIds", "at least one stage id is needed");
  auto curves = [&](const std::vector<platform::Curve>& list, const char* field) {
    if (list.empty()) ctx.Error(field, "at least one curve is needed");
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].Empty()) ctx.Error(fmt::format("{}[{}]", field, i), "a curve needs at least one key");
  };
  curves(_curvesForSuccessShake, "_curvesForSuccessShake");
  curves(_curvesForDefeatShake, "_curvesForDefeatShake");
  // The negated comparison also catches NaN, which is not greater than 0; isfinite then refuses
  // infinity.
  if (!(_showTimeLimitSeconds > 0) || !std::isfinite(_showTimeLimitSeconds))
    ctx.Error("_showTimeLimitSeconds", "a show time limit must be a positive number of seconds");
  // Compared with the count on entry, since the context may already hold errors from before this
  // call.
  return ctx.ErrorCount() == before;
}
