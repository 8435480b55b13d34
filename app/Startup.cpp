#include "app/Startup.h"

#include "platform/core/AppInfo.h"
#include "platform/services/StateDirectory.h"
#include "platform/ui/Font.h"

namespace Quarvendo::Core {

void Startup::ConfigureEngine() {
  platform::AppInfo::SetName(kName);
  platform::services::SetStateFolderName(kName);
  // Hinted Hangul at small sizes; the Debian package fonts-nanum puts them here.
  platform::Font::SetCandidateFiles(
      {"fonts/truetype/nanum/NanumGothic.ttf", "fonts/truetype/nanum/NanumBarunGothic.ttf"}, "install fonts-nanum");
}

}  // namespace Quarvendo::Core
