#include "scene/ResultStars.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "sound/GameSounds.h"

POISE_COMPONENT(ResultStars);

void ResultStars::Awake() {
  for (int i = 0; i < kStars; ++i)
    if (!Star(i)) platform::Log::Errorf("[ResultStars.Awake] IMG_Star{} is not wired in the scene", i + 1);
  Paint(0);
}

platform::UiImage* ResultStars::Star(int i) const {
  switch (i) {
    case 0: return IMG_Star1.Get();
    case 1: return IMG_Star2.Get();
    case 2: return IMG_Star3.Get();
    default: return nullptr;
  }
}

void ResultStars::Paint(int filled) {
  _filled = filled;
  for (int i = 0; i < kStars; ++i)
    if (platform::UiImage* star = Star(i)) star->Tint = i < filled ? FilledColor : EmptyColor;
}

void ResultStars::Fill(int stars) {
  _target = std::clamp(stars, 0, kStars);
  StopAllRoutines();
  Paint(0);
  // Hidden, the row cannot run its routine: it shows the stars at once when shown again.
  if (!GetObject().ActiveInHierarchy()) {
    Paint(_target);
    return;
  }
  StartRoutine(Co_Fill(_target));
}

platform::Routine ResultStars::Co_Fill(int stars) {
  for (int i = 1; i <= stars; ++i) {
    Paint(i);
    // Each star a step higher than the one before.
    GameSounds::Play(GetScene(), SoundCue::Star, 0.8f, 1.0f + 0.12f * static_cast<float>(i - 1));
    if (i < stars) co_await platform::Seconds{kStepSeconds};
  }
}
