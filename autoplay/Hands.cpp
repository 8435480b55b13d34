#include "autoplay/Hands.h"

#include <algorithm>
#include <cmath>

#include "platform/app/FrameServices.h"
#include "platform/input/TouchScript.h"

namespace autoplay {

platform::TouchScript* Hands::Script() const {
  platform::FrameServices* services = platform::FrameServices::Current();
  return services ? &services->Script() : nullptr;
}

bool Hands::Busy() const {
  platform::TouchScript* s = Script();
  return _rest > 0 || (s && !s->Done());
}

void Hands::Tick() {
  platform::TouchScript* s = Script();
  if (_rest > 0 && (!s || s->Done())) --_rest;
}

void Hands::Tap(platform::Vec2 p) {
  if (platform::TouchScript* s = Script()) s->Down(0, p).Wait(std::max(1, _pace.holdFrames / 2)).Up(0, p);
  _rest = _pace.restFrames;
}

void Hands::Drag(platform::Vec2 from, const std::vector<platform::Vec2>& points) {
  platform::TouchScript* s = Script();
  if (!s) return;
  s->Down(0, from).Wait(_pace.holdFrames);
  platform::Vec2 at = from;
  for (platform::Vec2 to : points) {
    for (int i = 1; i <= _pace.legFrames; ++i) {
      float t = static_cast<float>(i) / static_cast<float>(_pace.legFrames);
      s->MoveTo(0, at + (to - at) * t).Wait(1);
    }
    at = to;
  }
  s->Wait(_pace.holdFrames).Up(0, at);
  _rest = _pace.restFrames;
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
      s->MoveTo(0, at + (to - at) * t).Wait(std::max(1, _pace.legFrames / 6));
    }
    at = to;
  }
  s->Wait(_pace.holdFrames).Up(0, at);
  _rest = _pace.restFrames;
}

}  // namespace autoplay
