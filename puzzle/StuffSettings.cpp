#include "puzzle/StuffSettings.h"

#include "platform/core/Log.h"
#include "platform/resources/ContentPaths.h"
#include "platform/resources/Resources.h"

POISE_TYPE(StuffSettings);
POISE_CONTENT_PATH(StuffSettings, StuffSettings::kPath);

std::shared_ptr<StuffSettings> StuffSettings::Get() {
  auto settings = platform::Resources::Load<StuffSettings>(kPath);
  if (!settings) platform::Log::Error("[StuffSettings] 셋팅 정보를 불러오지 못했습니다.");
  return settings;
}

bool StuffSettings::Validate(platform::LoadContext& ctx) {
  // Without it no piece gets handles: say so where the asset is authored.
  if (!_template_StuffUI) ctx.Error("_template_StuffUI", "no handle-group template");
  return true;
}
