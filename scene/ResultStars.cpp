/*
 * Runs the star show as shared state that a routine writes and the frame update plays out. Fill
 * resets everything through Settle, then starts Co_Fill, which paints star after star and marks
 * each with a pop age and a burst that is due. Update turns those marks into scaling and sparks,
 * and pours the shower while _showerLeft lasts. Celebrating reads the same state, so a new effect
 * has to be counted there and cleared in Settle too.
 */
#include "scene/ResultStars.h"

#include <algorithm>
#include <cmath>

#include "platform/app/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/UiRect.h"
#include "sound/GameSounds.h"

POISE_COMPONENT(ResultStars);

namespace {

constexpr platform::Color kGold = platform::Color::FromRgb(0xF2C14E);
constexpr platform::Color kPale = platform::Color::FromRgb(0xFFF6D8);
constexpr platform::Color kLight = platform::Color::FromRgb(0xFFFFFF, 0.9f);

// The star's size through its pop: a quick swell to kPopScale, then back to its own size.
float PopScale(float u) {
  u = std::clamp(u, 0.0f, 1.0f);
  if (u < 0.35f) return 1 + (ResultStars::kPopScale - 1) * (u / 0.35f);
  // The way back is eased: fast at first, slow at the end. With kPopScale at 1.4, u = 0.175 gives
  // 1.2, 0.35 gives 1.4, 0.675 gives 1.1 and 1 gives 1.
  const float back = (u - 0.35f) / 0.65f;
  return ResultStars::kPopScale + (1 - ResultStars::kPopScale) * (1 - (1 - back) * (1 - back));
}

}  // namespace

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

void ResultStars::SetStarScale(int i, float scale) {
  if (platform::UiImage* star = Star(i)) star->Node().SetLocalScale({scale, scale, 1});
}

void ResultStars::Settle() {
  // The routine goes first, or it could still paint a star or start the shower after the state
  // below is cleared.
  StopAllRoutines();
  Paint(_target);
  for (int i = 0; i < kStars; ++i) {
    _popAge[static_cast<size_t>(i)] = -1;
    _burstDue[static_cast<size_t>(i)] = false;
    SetStarScale(i, 1);
  }
  _showerLeft = 0;
  _showerOwed = 0;
  if (platform::UiParticles* sparks = Sparks.Get()) sparks->Clear();
}

void ResultStars::Fill(int stars) {
  // Settle still shows the previous target, so the new one is set after it and Paint(0) then
  // empties the row.
  Settle();
  _target = std::clamp(stars, 0, kStars);
  _bursts = 0;
  _showerStarted = false;
  Paint(0);
  // Hidden, the row cannot run its routine: it shows the stars at once when shown again.
  if (!GetObject().ActiveInHierarchy()) {
    Paint(_target);
    return;
  }
  StartRoutine(Co_Fill(_target));
}

bool ResultStars::Celebrating() const {
  for (int i = 0; i < kStars; ++i)
    if (_popAge[static_cast<size_t>(i)] >= 0 || _burstDue[static_cast<size_t>(i)]) return true;
  const platform::UiParticles* sparks = Sparks.Get();
  // _filled < _target covers the gap between one star's pop ending and the next star filling, as
  // both take 0.3 seconds.
  return _filled < _target || _showerLeft > 0 || (sparks && sparks->AliveCount() > 0);
}

platform::Routine ResultStars::Co_Fill(int stars) {
  for (int i = 1; i <= stars; ++i) {
    Paint(i);
    // The burst waits for the frame's layout to have placed the star (the result may
    // have moved since the last frame); the pop starts now.
    _popAge[static_cast<size_t>(i - 1)] = 0;
    _burstDue[static_cast<size_t>(i - 1)] = true;
    // Each star a step higher than the one before.
    GameSounds::Play(GetScene(), SoundCue::Star, 0.8f, 1.0f + 0.12f * static_cast<float>(i - 1));
    // No wait follows the last star, so with three the stars fill at about 0, 0.3 and 0.6 seconds
    // and the shower starts along with the third.
    if (i < stars) co_await platform::Seconds{kStepSeconds};
  }
  if (stars == kStars) {
    _showerLeft = kShowerSeconds;
    _showerOwed = 0;
    _showerStarted = true;
  }
}

void ResultStars::Burst(int i) {
  platform::UiParticles* sparks = Sparks.Get();
  const platform::UiImage* star = Star(i);
  const platform::UiRect* layer = sparks ? sparks->GetObject().GetComponent<platform::UiRect>() : nullptr;
  const platform::UiRect* at = star ? star->GetObject().GetComponent<platform::UiRect>() : nullptr;
  platform::UiTransform fromScreen;
  // The star and the spark layer may have different transforms, so the star's centre goes through
  // screen space and back into the layer's own units. Without an invertible transform the burst is
  // dropped and not counted.
  if (!layer || !at || !layer->ScreenTransform().Inverse(fromScreen)) return;
  platform::UiSparkBurst b;
  b.at = fromScreen.Apply(at->OnScreen().Center());
  b.count = kBurstSparks;
  b.speedMin = 160;
  b.speedMax = 360;
  b.drag = 4;
  b.lifeMin = 0.35f;
  b.lifeMax = 0.6f;
  b.sizeMin = 8;
  b.sizeMax = 15;
  b.color = kGold;
  b.otherColor = kPale;
  b.gravity = {0, -120};
  sparks->Emit(b);
  ++_bursts;
}

void ResultStars::Shower(float dt) {
  platform::UiParticles* sparks = Sparks.Get();
  const platform::UiRect* layer = sparks ? sparks->GetObject().GetComponent<platform::UiRect>() : nullptr;
  if (!layer) return;
  const platform::Vec2 lo = layer->LocalMin(), hi = layer->LocalMax();
  if (!(hi.x > lo.x) || !(hi.y > lo.y)) return;
  _showerOwed += kShowerSparksPerSecond * std::min(dt, _showerLeft);
  _showerLeft -= dt;
  // Sparks are emitted whole and the fraction is carried over: at 60 frames a second, 70 sparks
  // make 1.17 a frame, so one goes out and 0.17 waits.
  const int n = static_cast<int>(_showerOwed);
  if (n <= 0) return;
  _showerOwed -= static_cast<float>(n);
  // Light drifting down over the upper part of the screen, where the sky is.
  platform::UiSparkBurst b;
  const float top = hi.y, bottom = lo.y + (hi.y - lo.y) * 0.35f;
  b.at = {(lo.x + hi.x) / 2, (top + bottom) / 2};
  b.spread = {(hi.x - lo.x) / 2, (top - bottom) / 2};
  b.count = n;
  b.speedMin = 20;
  b.speedMax = 90;
  b.angleMin = 240;
  b.angleMax = 300;
  b.drag = 0.6f;
  b.lifeMin = 1.0f;
  b.lifeMax = 1.8f;
  b.sizeMin = 6;
  b.sizeMax = 13;
  b.color = kLight;
  b.otherColor = kGold;
  b.gravity = {0, -90};
  sparks->Emit(b);
}

void ResultStars::Update() {
  const float dt = GetEngine().GetTime().DeltaTime();
  for (int i = 0; i < kStars; ++i) {
    const size_t k = static_cast<size_t>(i);
    if (_burstDue[k]) {
      // Cleared before the call, so each star gets one try at its burst.
      _burstDue[k] = false;
      Burst(i);
    }
    if (_popAge[k] < 0) continue;
    _popAge[k] += dt;
    if (_popAge[k] >= kPopSeconds) {
      _popAge[k] = -1;
      SetStarScale(i, 1);
    } else {
      SetStarScale(i, PopScale(_popAge[k] / kPopSeconds));
    }
  }
  if (_showerLeft > 0) Shower(dt);
}
