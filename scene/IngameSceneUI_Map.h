#pragma once
// The stage map: every stage (or, on its other tab, every puzzle) as a tile with its number
// and best stars, locked beyond the first one not cleared. It holds no game state: the
// lobby fills it and binds its buttons. Tiles are made from `_tileTemplate` under
// `_tileRoot`, kColumns a row (more when a landscape screen gives the room) from the top,
// centred; the arrows walk them (UiFocusGroup on
// the screen), Enter plays the focused one and Escape presses Back.
#include <functional>
#include <memory>
#include <vector>

#include "platform/resources/Fields.h"
#include "platform/resources/Template.h"
#include "platform/scene/Component.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiFocusGroup.h"
#include "platform/ui/UiText.h"
#include "scene/MapTile.h"

class IngameSceneUI_Map : public platform::Component {
 public:
  static constexpr int kColumns = 4;
  static constexpr float kTileWidth = 150, kTileHeight = 170, kGap = 18;

  struct Entry {
    int stars = 0;
    bool locked = false;
  };

  static void Describe(platform::Fields<IngameSceneUI_Map>& f) {
    using T = IngameSceneUI_Map;
    f.Field("BTN_Back", &T::BTN_Back)
        .Field("BTN_StageTab", &T::BTN_StageTab)
        .Field("BTN_PuzzleTab", &T::BTN_PuzzleTab)
        .Field("TXT_Title", &T::TXT_Title)
        .Field("_focus", &T::_focus)
        .Private("_tileRoot", &T::_tileRoot)
        .Private("_tileTemplate", &T::_tileTemplate);
  }

  void Init(std::function<void()> onBack, std::function<void()> onStageTab, std::function<void()> onPuzzleTab);
  // Replaces the tiles with one per entry, numbered from 1; `onPick` gets the place of a
  // pressed tile. The focus goes to the first tile not locked and not cleared (else the
  // first), so Enter alone plays on.
  void ShowTiles(const std::vector<Entry>& entries, int focusIndex, std::function<void(int)> onPick);
  const std::vector<platform::Ref<MapTile>>& Tiles() const { return _tiles; }
  platform::UiFocusGroup* Focus() const { return _focus.Get(); }

  void Awake() override;

  platform::Ref<platform::UiButton> BTN_Back;
  platform::Ref<platform::UiButton> BTN_StageTab;
  platform::Ref<platform::UiButton> BTN_PuzzleTab;
  platform::Ref<platform::UiText> TXT_Title;

 private:
  void ClearTiles();
  // kColumns upright; in the wider area a landscape screen gives, as many as fit.
  int ColumnsThatFit() const;

  platform::Ref<platform::UiFocusGroup> _focus;
  platform::Ref<platform::SceneObject> _tileRoot;
  std::shared_ptr<platform::Template> _tileTemplate;
  std::vector<platform::Ref<MapTile>> _tiles;
};
