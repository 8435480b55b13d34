#include "app/Startup.h"

#include "platform/core/AppInfo.h"
#include "platform/render/Picture.h"
#include "platform/resources/ContentPaths.h"
#include "platform/services/StateDirectory.h"
#include "platform/ui/Font.h"

namespace Quarvendo::Core {

// The window loads its icon by path, not through a scene.
POISE_CONTENT_PATH(platform::Picture, Startup::kIcon);

void Startup::ConfigureEngine() {
  platform::AppInfo::SetName(kName);
  platform::AppInfo::SetTitle(kTitle);
  platform::AppInfo::SetIconPath(kIcon);
  platform::services::SetStateFolderName(kName);
  // Hinted Hangul at small sizes; the Debian package fonts-nanum puts them here.
  platform::Font::SetCandidateFiles(
      {"fonts/truetype/nanum/NanumGothic.ttf", "fonts/truetype/nanum/NanumBarunGothic.ttf"}, "install fonts-nanum");
}

}  // namespace Quarvendo::Core
