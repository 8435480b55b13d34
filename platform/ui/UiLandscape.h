#pragma once
// Another placement of an element for a screen wider than tall. The UiRect as authored is
// the upright placement; while the screen is landscape these values stand in its place:
//
//   {"type": "UiLandscape", "AnchorMin": [0.25, 0.5], "AnchorMax": [0.25, 0.5],
//    "AnchoredPosition": [0, 120], "Size": [560, 130]}
//
// (Pivot as authored unless given.) A layout made for a phone held upright then puts its
// columns side by side in a desktop window instead of cutting off what is below.
#include "platform/math/Vec.h"
#include "platform/resources/Fields.h"
#include "platform/scene/Component.h"

namespace platform {

class UiLandscape : public Component {
 public:
  Vec2 AnchorMin{0.5f, 0.5f};
  Vec2 AnchorMax{0.5f, 0.5f};
  Vec2 Pivot{-1, -1};  // the upright one when not given
  Vec2 AnchoredPosition{0, 0};
  Vec2 Size{100, 100};

  static void Describe(Fields<UiLandscape>& f) {
    f.Field("AnchorMin", &UiLandscape::AnchorMin)
        .Field("AnchorMax", &UiLandscape::AnchorMax)
        .Field("Pivot", &UiLandscape::Pivot)
        .Field("AnchoredPosition", &UiLandscape::AnchoredPosition)
        .Field("Size", &UiLandscape::Size);
  }

  // Whether a screen of this size takes the landscape placement.
  static bool IsLandscape(int width, int height) { return width > height; }
  // Puts the placement for the screen as it is now on the element's UiRect.
  void Apply();

  void Awake() override;
  void OnEnable() override { Apply(); }
  void Update() override { Apply(); }

 private:
  struct Placement {
    Vec2 anchorMin, anchorMax, pivot, position, size;
  };
  Placement _upright{};
  bool _haveUpright = false;
  int _applied = -1;  // 0 upright, 1 landscape
};

}  // namespace platform
