#pragma once
// The settings of puzzle mode, authored in "Settings/StuffSettings": the template of the
// on-screen handle group made once per piece. Held by the resources' cache once loaded; a
// failed load is tried again, and said again, on every access.
#include <memory>
#include <vector>

#include "platform/resources/Fields.h"
#include "platform/resources/SettingsAsset.h"
#include "platform/resources/Template.h"

class StuffSettings : public platform::SettingsAsset {
 public:
  static constexpr const char* kPath = "Settings/StuffSettings";

  static void Describe(platform::Fields<StuffSettings>& f) {
    f.Private("_template_StuffUI", &StuffSettings::_template_StuffUI).Private("_stuffs", &StuffSettings::_stuffs);
  }

  // The asset from the resources' cache; empty (with an error line) when it could not be
  // loaded.
  static std::shared_ptr<StuffSettings> Get();

  // The handle group's template (its root carries a StuffUI).
  const std::shared_ptr<platform::Template>& Template_SuffUI() const { return _template_StuffUI; }
  // Authored piece templates; puzzle mode itself does not read them.
  const std::vector<std::shared_ptr<platform::Template>>& StuffList() const { return _stuffs; }

  bool Validate(platform::LoadContext& ctx) override;

 private:
  std::shared_ptr<platform::Template> _template_StuffUI;
  std::vector<std::shared_ptr<platform::Template>> _stuffs;
};
