/*
 * Keeps one tile's number, stars and lock, and pushes them to its widgets in a single call to Set.
 * A widget that is not wired is skipped, while the stored values still change.
 */
#include "scene/MapTile.h"

#include <algorithm>
#include <string>

#include "platform/core/Log.h"

POISE_COMPONENT(MapTile);

void MapTile::Awake() {
  if (!BTN_Tile) platform::Log::Error("[MapTile.Awake] BTN_Tile is not wired in the template");
  if (!TXT_Number) platform::Log::Error("[MapTile.Awake] TXT_Number is not wired in the template");
}

platform::UiImage* MapTile::Star(int i) const {
  switch (i) {
    case 0: return IMG_Star1.Get();
    case 1: return IMG_Star2.Get();
    case 2: return IMG_Star3.Get();
    default: return nullptr;
  }
}

void MapTile::Set(int number, int stars, bool locked) {
  _number = number;
  // Clamped before storing, so Stars() stays within 0..3: 5 becomes 3.
  _stars = std::clamp(stars, 0, kStars);
  _locked = locked;
  if (TXT_Number) TXT_Number->Text = std::to_string(number);
  for (int i = 0; i < kStars; ++i)
    if (platform::UiImage* star = Star(i)) star->Tint = i < _stars ? FilledColor : EmptyColor;
  // Stars and lock trade places; a locked tile still keeps its star count.
  if (OBJ_Stars) OBJ_Stars->SetActive(!locked);
  if (OBJ_Lock) OBJ_Lock->SetActive(locked);
  if (BTN_Tile) BTN_Tile->SetInteractable(!locked);
}
