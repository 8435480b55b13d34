/*
 * Switches a UiRect between two placements. Awake saves the authored values before Apply can
 * overwrite them, and without that copy Apply does nothing.
 */
#include "platform/ui/UiLandscape.h"

#include "platform/core/Screen.h"
#include "platform/scene/RunState.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UiRect.h"

namespace platform {

POISE_COMPONENT(UiLandscape);

void UiLandscape::Awake() {
  if (auto* r = GetObject().GetComponent<UiRect>()) {
    _upright = {r->AnchorMin, r->AnchorMax, r->Pivot, r->AnchoredPosition, r->Size};
    _haveUpright = true;
  }
  Apply();
}

void UiLandscape::Apply() {
  auto* r = GetObject().GetComponent<UiRect>();
  if (!r || !_haveUpright) return;
  const Screen& screen = GetRun().GetScreen();
  const int want = IsLandscape(screen.Width(), screen.Height()) ? 1 : 0;
  // Writes only when the orientation flips, so values set on the rectangle in between are left
  // alone. The initial -1 matches neither case, which makes the first call write.
  if (want == _applied) return;
  _applied = want;
  if (want) {
    r->AnchorMin = AnchorMin;
    r->AnchorMax = AnchorMax;
    r->Pivot = Pivot.x < 0 ? _upright.pivot : Pivot;
    r->AnchoredPosition = AnchoredPosition;
    r->Size = Size;
  } else {
    r->AnchorMin = _upright.anchorMin;
    r->AnchorMax = _upright.anchorMax;
    r->Pivot = _upright.pivot;
    r->AnchoredPosition = _upright.position;
    r->Size = _upright.size;
  }
}

}  // namespace platform
