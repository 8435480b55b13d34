/*
 * Turns taps, drags and turns into press, move, wait and lift commands on the engine's touch
 * script, which plays them over later frames. A gesture method returns once its commands are
 * queued; Busy then holds until the script has run out and Tick has counted down the rest. Without
 * frame services there is no script and no touch is queued.
 */
#include "autoplay/Hands.h"

#include <algorithm>
#include <cmath>

#include "platform/app/FrameServices.h"
#include "platform/input/TouchScript.h"

namespace autoplay {

platform::TouchScript* Hands::Script() const {
  platform::FrameServices* services = _engine.GetFrameServices();
  return services ? &services->Script() : nullptr;
}

bool Hands::Busy() const {
  platform::TouchScript* s = Script();
  return _rest > 0 || (s && !s->Done());
}

void Hands::Tick() {
  platform::TouchScript* s = Script();
  // The rest starts only when the script is done, so a long gesture doesn't use it up while the
  // finger still moves.
  if (_rest > 0 && (!s || s->Done())) --_rest;
}

void Hands::Legs(platform::TouchScript& s, platform::Vec2 at, const std::vector<platform::Vec2>& points) {
  for (platform::Vec2 to : points) {
    // Counting from 1 makes the last t exactly 1, so a leg ends on its point: 4 frames give 0.25,
    // 0.5, 0.75 and 1.
    for (int i = 1; i <= _pace.legFrames; ++i) {
      float t = static_cast<float>(i) / static_cast<float>(_pace.legFrames);
      s.MoveTo(0, at + (to - at) * t).Wait(1);
    }
    at = to;
  }
  s.Wait(_pace.holdFrames).Up(0, at);
  _rest = _pace.restFrames;
}

void Hands::Tap(platform::Vec2 p) {
  if (platform::TouchScript* s = Script()) s->Down(0, p).Wait(std::max(1, _pace.holdFrames / 2)).Up(0, p);
  _rest = _pace.restFrames;
}

void Hands::Drag(platform::Vec2 from, const std::vector<platform::Vec2>& points) {
  platform::TouchScript* s = Script();
  if (!s) return;
  s->Down(0, from).Wait(_pace.holdFrames);
  Legs(*s, from, points);
}

void Hands::Trace(platform::Vec2 from, const std::vector<platform::Vec2>& points, float maxStep) {
  platform::TouchScript* s = Script();
  if (!s) return;
  s->Down(0, from).Wait(_pace.holdFrames);
  platform::Vec2 at = from;
  for (platform::Vec2 to : points) {
    int steps = std::max(1, static_cast<int>(std::ceil((to - at).Length() / std::max(1.0f, maxStep))));
    for (int i = 1; i <= steps; ++i) {
      float t = static_cast<float>(i) / static_cast<float>(steps);
      // The person's pace waits 24 / 6 = 4 frames a step; headless, 4 / 6 gives 0 and is raised to
      // 1.
      s->MoveTo(0, at + (to - at) * t).Wait(std::max(1, _pace.legFrames / 6));
    }
    at = to;
  }
  s->Wait(_pace.holdFrames).Up(0, at);
  _rest = _pace.restFrames;
}

void Hands::Grab(platform::Vec2 press, platform::Vec2 grip, const std::vector<platform::Vec2>& points) {
  platform::TouchScript* s = Script();
  if (!s) return;
  s->Down(0, press).MoveTo(0, grip).Wait(_pace.holdFrames);
  Legs(*s, grip, points);
}

void Hands::Turn(platform::Vec2 press, platform::Vec2 centre, float radius, float fromDegrees, float toDegrees) {
  platform::TouchScript* s = Script();
  if (!s) return;
  auto around = [&](float degrees) {
    const float a = degrees * platform::kDeg2Rad;
    return centre + platform::Vec2(-std::sin(a), std::cos(a)) * radius;
  };
  // Brings the turn into (-180, 180]: from 170 to -170 the difference is -340, which becomes 20.
  float d = std::fmod(toDegrees - fromDegrees, 360.0f);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  // A person's pace turns a few degrees a frame, the headless pace a quarter turn in a few.
  const float perFrame = 90.0f / static_cast<float>(std::max(1, _pace.legFrames));
  const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(d) / perFrame)));
  s->Down(0, press).MoveTo(0, around(fromDegrees)).Wait(_pace.holdFrames);
  for (int i = 1; i <= steps; ++i)
    s->MoveTo(0, around(fromDegrees + d * static_cast<float>(i) / static_cast<float>(steps))).Wait(1);
  s->Wait(_pace.holdFrames).Up(0, around(toDegrees));
  _rest = _pace.restFrames;
}

}  // namespace autoplay
