/*
 * Serves the build values from the content asset, with the environment consulted first for the
 * code and the URL but not for the dev flag. Get returns null after a failed load, so each
 * accessor tests it and falls back to empty or false.
 */
#include "app/BuildSetting.h"

#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/resources/ContentPaths.h"
#include "platform/resources/Resources.h"

namespace Quarvendo::BuildTools {

POISE_TYPE(BuildSetting);
POISE_CONTENT_PATH(BuildSetting, BuildSetting::kPath);

namespace {
const char* FromEnvironment(const char* name) {
  const char* v = std::getenv(name);
  // A variable set to nothing counts as unset, so the authored value still stands.
  return v && v[0] ? v : nullptr;
}
}  // namespace

std::shared_ptr<BuildSetting> BuildSetting::Get() {
  auto settings = platform::Resources::Load<BuildSetting>(kPath);
  if (!settings) platform::Log::Errorf("[BuildSetting] \"{}\" could not be loaded", kPath);
  return settings;
}

std::string BuildSetting::CODE() {
  if (const char* v = FromEnvironment("POISE_BUILD_CODE")) return v;
  auto s = Get();
  return s ? s->_code : std::string();
}

std::string BuildSetting::BACKEND_URL() {
  if (const char* v = FromEnvironment("POISE_BACKEND_URL")) return v;
  auto s = Get();
  return s ? s->_url : std::string();
}

bool BuildSetting::IS_DEV() {
  auto s = Get();
  return s && s->_dev;
}

}  // namespace Quarvendo::BuildTools
