#pragma once
// The result's row of stars: IMG_Star1..IMG_Star3, left to right. Fill(n) empties them all,
// then fills the first n one after another, kStepSeconds apart, the first at once, each with
// the star sound a step higher than the last. Shown,
// filled and empty stars differ only by colour, so a show built on top of them can scale or
// move each star freely.
#include "platform/math/Color.h"
#include "platform/resources/Fields.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Component.h"
#include "platform/ui/UiImage.h"

class ResultStars : public platform::Component {
 public:
  static constexpr int kStars = 3;
  static constexpr float kStepSeconds = 0.3f;

  static void Describe(platform::Fields<ResultStars>& f) {
    f.Field("IMG_Star1", &ResultStars::IMG_Star1)
        .Field("IMG_Star2", &ResultStars::IMG_Star2)
        .Field("IMG_Star3", &ResultStars::IMG_Star3)
        .Field("FilledColor", &ResultStars::FilledColor)
        .Field("EmptyColor", &ResultStars::EmptyColor);
  }

  // Empties every star and fills `stars` of them (clamped to 0..3) one after another.
  void Fill(int stars);
  // How many are filled now; how many the last Fill asked for.
  int FilledCount() const { return _filled; }
  int TargetCount() const { return _target; }
  platform::UiImage* Star(int i) const;

  void Awake() override;

  platform::Ref<platform::UiImage> IMG_Star1;
  platform::Ref<platform::UiImage> IMG_Star2;
  platform::Ref<platform::UiImage> IMG_Star3;
  platform::Color FilledColor = platform::Color::FromRgb(0xF2C14E);
  platform::Color EmptyColor = platform::Color::FromRgb(0x4C566A);

 private:
  platform::Routine Co_Fill(int stars);
  void Paint(int filled);

  int _filled = 0;
  int _target = 0;
};
