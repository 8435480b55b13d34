#pragma once
// The order of the stages, the curves of the finish shows' shakes and how long a show
// waits for its objects, authored in
// "Settings/StageSettings". The resources' cache holds it once loaded (until the content
// root changes); a failed load is not remembered: every access tries again and says so again.
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Curve.h"
#include "platform/resources/Fields.h"
#include "platform/resources/SettingsAsset.h"

class StageSettings : public platform::SettingsAsset {
 public:
  static constexpr const char* kPath = "Settings/StageSettings";
  // Long enough for any object to drop, settle or shake; short enough that an object that
  // never reports does not hold the game for good.
  static constexpr float kDefaultShowTimeLimitSeconds = 10;

  static void Describe(platform::Fields<StageSettings>& f) {
    f.Private("_curvesForSuccessShake", &StageSettings::_curvesForSuccessShake)
        .Private("_curvesForDefeatShake", &StageSettings::_curvesForDefeatShake)
        .Private("_curveForSlant", &StageSettings::_curveForSlant)
        .Private("_stageIds", &StageSettings::_stageIds)
        .Private("_showTimeLimitSeconds", &StageSettings::_showTimeLimitSeconds);
  }

  // The resource path of a stage template, "Stage/Stage_{0:000}": the id in decimal, at
  // least three digits (7 gives Stage/Stage_007, 1234 gives Stage/Stage_1234).
  static std::string StagePath(int stageId);
  // The stage templates the listed ids name, in list order (for content validation).
  static std::vector<std::string> ListedStagePaths();

  // The asset from the resources' cache; empty (with an error line) when it could not be
  // loaded.
  static std::shared_ptr<StageSettings> Get();

  const std::vector<int>& StageIds() const { return _stageIds; }
  // Game time a stage show waits for its objects to report before it ends without them.
  float ShowTimeLimitSeconds() const { return _showTimeLimitSeconds; }
  // A curve drawn from the first n - 1 of n (the only one when n is 1); the shows are
  // tuned to this draw, so the last authored curve is never played.
  const platform::Curve& GetRandomCurveForSuccess() const;
  const platform::Curve& GetRandomCurveForDefeat() const;

  // Refuses an empty stage-id list, an empty or keyless curve array and a show time limit
  // that is not a positive number of seconds.
  bool Validate(platform::LoadContext& ctx) override;

 private:
  static const platform::Curve& Pick(const std::vector<platform::Curve>& curves, const char* what);

  std::vector<platform::Curve> _curvesForSuccessShake;
  std::vector<platform::Curve> _curvesForDefeatShake;
  platform::Curve _curveForSlant;
  std::vector<int> _stageIds;
  float _showTimeLimitSeconds = kDefaultShowTimeLimitSeconds;
};
