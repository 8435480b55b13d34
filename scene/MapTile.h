#pragma once
// One tile of the stage map (content "UI/MapTile"): a button with the stage's or puzzle's
// number and its best stars; a locked tile is dimmed and cannot be pressed.
#include "platform/math/Color.h"
#include "platform/resources/Fields.h"
#include "platform/scene/Component.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"

class MapTile : public platform::Component {
 public:
  static constexpr int kStars = 3;

  static void Describe(platform::Fields<MapTile>& f) {
    f.Field("BTN_Tile", &MapTile::BTN_Tile)
        .Field("TXT_Number", &MapTile::TXT_Number)
        .Field("IMG_Star1", &MapTile::IMG_Star1)
        .Field("IMG_Star2", &MapTile::IMG_Star2)
        .Field("IMG_Star3", &MapTile::IMG_Star3)
        .Field("OBJ_Stars", &MapTile::OBJ_Stars)
        .Field("OBJ_Lock", &MapTile::OBJ_Lock)
        .Field("FilledColor", &MapTile::FilledColor)
        .Field("EmptyColor", &MapTile::EmptyColor);
  }

  // The tile's number (from 1), its best stars (0..3) and whether it is locked.
  void Set(int number, int stars, bool locked);
  int Number() const { return _number; }
  int Stars() const { return _stars; }
  bool Locked() const { return _locked; }
  platform::UiImage* Star(int i) const;

  void Awake() override;

  platform::Ref<platform::UiButton> BTN_Tile;
  platform::Ref<platform::UiText> TXT_Number;
  platform::Ref<platform::UiImage> IMG_Star1;
  platform::Ref<platform::UiImage> IMG_Star2;
  platform::Ref<platform::UiImage> IMG_Star3;
  platform::Ref<platform::SceneObject> OBJ_Stars;
  platform::Ref<platform::SceneObject> OBJ_Lock;
  platform::Color FilledColor = platform::Color::FromRgb(0xF2C14E);
  platform::Color EmptyColor = platform::Color::FromRgb(0x4C566A);

 private:
  int _number = 0;
  int _stars = 0;
  bool _locked = false;
};
