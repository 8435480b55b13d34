// Registers the UI components so content can name them.
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiGradient.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/Strings.h"
#include "platform/ui/UiText.h"

namespace platform {
POISE_COMPONENT(UiCanvas);
POISE_COMPONENT(UiImage);
POISE_COMPONENT(UiGradient);
POISE_COMPONENT(UiText);

void UiText::Awake() {
  if (!TextKey.empty()) Text = Strings::Get(TextKey);
}
}  // namespace platform
