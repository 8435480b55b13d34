#pragma once
// The result's row of stars: IMG_Star1..IMG_Star3, left to right. Fill(n) empties them all,
// then fills the first n one after another, kStepSeconds apart, the first at once, each with
// the star sound a step higher than the last, a pop (the star swells and settles back) and
// a small burst of sparks from its centre; when all three fill, a shower of light sparks
// falls over the screen for kShowerSeconds. The sparks are drawn by the `Sparks` layer (a
// UiParticles covering the screen, above the result), everything is paced by game time,
// and Settle() ends it all at once: every star as it ends up, no spark left.
#include <array>

#include "platform/math/Color.h"
#include "platform/resources/Fields.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Component.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiParticles.h"

class ResultStars : public platform::Component {
 public:
  static constexpr int kStars = 3;
  static constexpr float kStepSeconds = 0.3f;
  static constexpr float kPopSeconds = 0.3f;
  static constexpr float kPopScale = 1.4f;  // at the top of the swell
  static constexpr int kBurstSparks = 14;
  static constexpr float kShowerSeconds = 1.4f;
  static constexpr float kShowerSparksPerSecond = 70;

  static void Describe(platform::Fields<ResultStars>& f) {
    f.Field("IMG_Star1", &ResultStars::IMG_Star1)
        .Field("IMG_Star2", &ResultStars::IMG_Star2)
        .Field("IMG_Star3", &ResultStars::IMG_Star3)
        .Field("FilledColor", &ResultStars::FilledColor)
        .Field("EmptyColor", &ResultStars::EmptyColor)
        .Field("Sparks", &ResultStars::Sparks);
  }

  // Empties every star and fills `stars` of them (clamped to 0..3) one after another.
  void Fill(int stars);
  // Ends the show at once: the stars Fill asked for filled, at their own size, no burst or
  // shower to come and no spark left.
  void Settle();
  // How many are filled now; how many the last Fill asked for.
  int FilledCount() const { return _filled; }
  int TargetCount() const { return _target; }
  // Whether anything of the show is still to come or to be seen.
  bool Celebrating() const;
  // Bursts emitted since the last Fill, and whether the shower has started.
  int BurstCount() const { return _bursts; }
  bool ShowerStarted() const { return _showerStarted; }
  platform::UiImage* Star(int i) const;

  void Awake() override;
  void Update() override;

  platform::Ref<platform::UiImage> IMG_Star1;
  platform::Ref<platform::UiImage> IMG_Star2;
  platform::Ref<platform::UiImage> IMG_Star3;
  platform::Color FilledColor = platform::Color::FromRgb(0xF2C14E);
  platform::Color EmptyColor = platform::Color::FromRgb(0x4C566A);
  platform::Ref<platform::UiParticles> Sparks;

 private:
  platform::Routine Co_Fill(int stars);
  void Paint(int filled);
  void SetStarScale(int i, float scale);
  void Burst(int i);
  void Shower(float dt);

  int _filled = 0;
  int _target = 0;
  int _bursts = 0;
  // Per star: seconds into its pop (below 0: not popping); whether its burst waits for
  // the layout to have placed it.
  std::array<float, kStars> _popAge{-1, -1, -1};
  std::array<bool, kStars> _burstDue{};
  float _showerLeft = 0;
  float _showerOwed = 0;
  bool _showerStarted = false;
};
