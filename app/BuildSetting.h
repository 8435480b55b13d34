#pragma once
// The three build values, authored in "Quarvendo/BuildSetting" and held by the resources'
// cache once loaded.
// No secret is kept in clear here or in the content: POISE_BACKEND_URL and POISE_BUILD_CODE
// from the environment take the place of the authored values when they are set, so a real
// code only ever lives in the environment of a build or a run.
#include <memory>
#include <string>

#include "platform/resources/Fields.h"
#include "platform/resources/SettingsAsset.h"

namespace Quarvendo::BuildTools {

class BuildSetting : public platform::SettingsAsset {
 public:
  static constexpr const char* kPath = "Quarvendo/BuildSetting";

  static void Describe(platform::Fields<BuildSetting>& f) {
    f.Private("_dev", &BuildSetting::_dev).Private("_url", &BuildSetting::_url).Private("_code", &BuildSetting::_code);
  }

  // Empty (false) when the asset is missing and the environment says nothing.
  static std::string CODE();
  static std::string BACKEND_URL();
  static bool IS_DEV();

 private:
  // The asset from the resources' cache; a failed load is tried again on every access.
  static std::shared_ptr<BuildSetting> Get();

  bool _dev = false;
  std::string _url;
  std::string _code;
};

}  // namespace Quarvendo::BuildTools
