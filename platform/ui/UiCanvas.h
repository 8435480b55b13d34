#pragma once
// The root of a screen-space UI tree. Each UI pass sizes its rectangle to the screen in
// canvas units and sets the rectangle's local scale to screen pixels per canvas unit,
// matching the reference resolution's width or height (MatchHeight from 0 to 1). With
// FitUpright, a screen taller than wide instead takes the scale at which the reference
// resolution fits whole (the narrower of the two ratios): an upright layout is then never
// cut off on a tall phone nor on a tablet, the spare room going above and below or to the
// sides. Landscape screens keep MatchHeight (their layout is another, see UiLandscape).
#include "platform/math/Vec.h"
#include "platform/resources/Fields.h"
#include "platform/scene/Component.h"

namespace platform {

class UiCanvas : public Component {
 public:
  Vec2 ReferenceResolution{720, 1280};
  float MatchHeight = 0.5f;
  bool FitUpright = false;
  int SortOrder = 0;

  static void Describe(Fields<UiCanvas>& f) {
    f.Field("ReferenceResolution", &UiCanvas::ReferenceResolution)
        .Field("MatchHeight", &UiCanvas::MatchHeight)
        .Field("FitUpright", &UiCanvas::FitUpright)
        .Field("SortOrder", &UiCanvas::SortOrder);
  }
};

}  // namespace platform
