#pragma once
// The root of a screen-space UI tree. Each UI pass sizes its rectangle to the screen in
// canvas units and sets the rectangle's local scale to screen pixels per canvas unit,
// matching the reference resolution's width or height (MatchHeight from 0 to 1).
#include "platform/math/Vec.h"
#include "platform/resources/Fields.h"
#include "platform/scene/Component.h"

namespace platform {

class UiCanvas : public Component {
 public:
  Vec2 ReferenceResolution{720, 1280};
  float MatchHeight = 0.5f;
  int SortOrder = 0;

  static void Describe(Fields<UiCanvas>& f) {
    f.Field("ReferenceResolution", &UiCanvas::ReferenceResolution)
        .Field("MatchHeight", &UiCanvas::MatchHeight)
        .Field("SortOrder", &UiCanvas::SortOrder);
  }
};

}  // namespace platform
