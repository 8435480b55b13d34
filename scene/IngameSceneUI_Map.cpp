/*
 * Turns a list of entries into a grid of pressable tiles and reports a press as a position in that
 * list. ShowTiles drops the old tiles, sizes its rows by ColumnsThatFit, then creates, places,
 * fills and binds the new ones before moving the focus. Position i means the same in `entries` and
 * `_tiles`, which stays true when creation stops early.
 */
#include "scene/IngameSceneUI_Map.h"

#include "platform/core/Log.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiRect.h"
#include "util/ObjectUtil.h"

POISE_COMPONENT(IngameSceneUI_Map);

namespace {
void Bind(platform::UiButton* button, std::function<void()> cb) {
  if (button) button->OnClick().Replace(std::move(cb));
}
}  // namespace

void IngameSceneUI_Map::Awake() {
  const struct {
    const char* name;
    bool wired;
  } fields[] = {{"BTN_Back", bool(BTN_Back)},         {"BTN_StageTab", bool(BTN_StageTab)},
                {"BTN_PuzzleTab", bool(BTN_PuzzleTab)}, {"TXT_Title", bool(TXT_Title)},
                {"_focus", bool(_focus)},             {"_tileRoot", bool(_tileRoot)},
                {"_tileTemplate", bool(_tileTemplate)}};
  for (const auto& f : fields)
    if (!f.wired) platform::Log::Errorf("[IngameSceneUI_Map.Awake] {} is not wired in the scene", f.name);
}

void IngameSceneUI_Map::Init(std::function<void()> onBack, std::function<void()> onStageTab,
                             std::function<void()> onPuzzleTab) {
  Bind(BTN_Back.Get(), std::move(onBack));
  Bind(BTN_StageTab.Get(), std::move(onStageTab));
  Bind(BTN_PuzzleTab.Get(), std::move(onPuzzleTab));
}

int IngameSceneUI_Map::ColumnsThatFit() const {
  // The tiles' area in canvas units: its own width, or its share of the canvas when it
  // stretches (a landscape screen gives it the room beside the tabs).
  const auto* rect = _tileRoot ? _tileRoot->GetComponent<platform::UiRect>() : nullptr;
  const auto* canvas = GetObject().GetComponentInParent<platform::UiCanvas>();
  const auto* canvasRect = canvas ? canvas->GetObject().GetComponent<platform::UiRect>() : nullptr;
  if (!rect) return kColumns;
  // Size.x is the full width when both anchors coincide; when they differ it is only an addition
  // to the canvas share between them, so both are summed.
  float width = rect->Size.x;
  if (rect->AnchorMax.x != rect->AnchorMin.x && canvasRect)
    width += canvasRect->Size.x * (rect->AnchorMax.x - rect->AnchorMin.x);
  // A row of n tiles has n - 1 gaps, so one gap is added before dividing: 654 units give 672 / 168
  // = 4, while 653 round down to 3.
  const int fit = static_cast<int>((width + kGap) / (kTileWidth + kGap));
  // At least 1 even for an area narrower than a tile, because ShowTiles divides by the column
  // count.
  return std::max(1, rect->AnchorMax.x != rect->AnchorMin.x ? fit : std::min(kColumns, fit));
}

void IngameSceneUI_Map::ClearTiles() {
  // The focus marker may stand inside a tile: it goes back to the screen first.
  if (platform::UiFocusGroup* focus = _focus.Get()) focus->Focus(nullptr);
  // Destroying a tile takes its whole object along, not just the component; a ref that no longer
  // resolves is passed over.
  for (const auto& tile : _tiles)
    if (MapTile* t = tile.Get()) t->GetScene().Destroy(&t->GetObject());
  _tiles.clear();
}

void IngameSceneUI_Map::ShowTiles(const std::vector<Entry>& entries, int focusIndex, std::function<void(int)> onPick) {
  ClearTiles();
  if (!_tileRoot || !_tileTemplate) return;
  const int count = static_cast<int>(entries.size());
  // Fewer entries than columns shrink the row so that it stays centred: two tiles make it 318 wide
  // and start at x -159 and 9. The inner max keeps an empty list from giving 0 columns.
  const int columns = std::min(ColumnsThatFit(), std::max(1, count));
  const float rowWidth = static_cast<float>(columns) * kTileWidth + static_cast<float>(columns - 1) * kGap;
  for (int i = 0; i < count; ++i) {
    MapTile* tile = Quarvendo::Util::ObjectUtil::Instantiate<MapTile>(Quarvendo::Util::ObjectTemplate(_tileTemplate),
                                                                     &_tileRoot->Node());
    if (!tile) {
      platform::Log::Error("[IngameSceneUI_Map.ShowTiles] a map tile could not be made from its template");
      break;
    }
    const int row = i / columns, column = i % columns;
    if (auto* rect = tile->GetObject().GetComponent<platform::UiRect>()) {
      // Anchored to the top centre with a top-left pivot, so the position is the tile's top-left
      // corner and rows go down in negative y. With 4 columns, i = 5 is row 1, column 1: x = -327
      // + 168 = -159, y = -188.
      rect->AnchorMin = rect->AnchorMax = {0.5f, 1};
      rect->Pivot = {0, 1};
      rect->AnchoredPosition = {-rowWidth / 2 + static_cast<float>(column) * (kTileWidth + kGap),
                                -static_cast<float>(row) * (kTileHeight + kGap)};
      rect->Size = {kTileWidth, kTileHeight};
    }
    tile->Set(i + 1, entries[static_cast<size_t>(i)].stars, entries[static_cast<size_t>(i)].locked);
    // Captured by value, since the press comes after ShowTiles has returned. The callback gets i
    // from 0, although the tile shows i + 1.
    if (tile->BTN_Tile) tile->BTN_Tile->OnClick().Replace([onPick, i] {
        if (onPick) onPick(i);
      });
    _tiles.emplace_back(tile);
  }
  // Checked against the tiles really made, which can be fewer than the entries; an index outside
  // them, such as -1, focuses nothing.
  if (platform::UiFocusGroup* focus = _focus.Get(); focus && focusIndex >= 0 && focusIndex < static_cast<int>(_tiles.size()))
    if (MapTile* t = _tiles[static_cast<size_t>(focusIndex)].Get()) focus->Focus(t->BTN_Tile.Get());
}
