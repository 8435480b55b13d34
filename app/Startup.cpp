#include "app/Startup.h"

#include <cstdlib>
#include <iterator>

#include "platform/core/AppInfo.h"
#include "platform/render/Picture.h"
#include "platform/resources/ContentPaths.h"
#include "platform/services/StateDirectory.h"
#include "platform/ui/Font.h"
#include "platform/ui/Strings.h"

namespace Quarvendo::Core {

// The window loads its icon by path, not through a scene.
POISE_CONTENT_PATH(platform::Picture, Startup::kIcon);
POISE_CONTENT_PATH(platform::StringTable, "Strings/ko");
POISE_CONTENT_PATH(platform::StringTable, "Strings/en");

void Startup::ConfigureEngine() {
  platform::AppInfo::SetName(kName);
  platform::AppInfo::SetTitle(kTitle);
  platform::AppInfo::SetIconPath(kIcon);
  platform::services::SetStateFolderName(kName);
  platform::Strings::SetLanguages({std::begin(kLanguages), std::end(kLanguages)});
  // Hinted Hangul at small sizes; the Debian package fonts-nanum puts them here.
  platform::Font::SetCandidateFiles(
      {"fonts/truetype/nanum/NanumGothic.ttf", "fonts/truetype/nanum/NanumBarunGothic.ttf"}, "install fonts-nanum");
}

std::string Startup::ChooseLanguage(const std::string& flag, const std::string& setting, std::string* error) {
  std::string id = flag;
  const char* from = "--language";
  if (id.empty()) {
    const char* env = std::getenv("POISE_LANGUAGE");
    if (env && *env) id = env, from = "POISE_LANGUAGE";
  }
  if (!id.empty() && !platform::Strings::Has(id)) {
    std::string known;
    for (const auto& l : platform::Strings::Languages()) known += (known.empty() ? "" : ", ") + l;
    if (error) *error = std::string(from) + ": no language \"" + id + "\" (there are: " + known + ")";
    return {};
  }
  if (id.empty() && platform::Strings::Has(setting)) id = setting;
  // A locale of a language the game lacks reads English sooner than Korean.
  if (id.empty()) id = platform::Strings::LanguageFromLocale("en");
  platform::Strings::SetLanguage(id);
  platform::AppInfo::SetTitle(platform::Strings::Get("app.title"));
  return id;
}

}  // namespace Quarvendo::Core
