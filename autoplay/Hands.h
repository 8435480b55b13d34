#pragma once
// The built-in player's fingers: gestures queued on the engine's touch script, which
// pushes them through the same input path as a real finger, one input step at a time.
#include <vector>

#include "platform/math/Vec.h"

namespace platform {
class Engine;
class TouchScript;
}

namespace autoplay {

// How long gestures take, in frames.
struct Pace {
  int legFrames;   // one leg of a drag
  int holdFrames;  // holding still before a release
  int restFrames;  // after a gesture, before the next look
  static Pace Headless() { return {4, 3, 3}; }
  static Pace Person() { return {24, 10, 18}; }
};

class Hands {
 public:
  Hands(platform::Engine& engine, const Pace& pace) : _engine(engine), _pace(pace) {}
  // Whether a gesture is still playing (or resting after one).
  bool Busy() const;
  // Counts down the rest after a gesture; called once per frame.
  void Tick();
  void Tap(platform::Vec2 p);
  // Presses at `from`, moves along `points` (one leg each), holds and lifts.
  void Drag(platform::Vec2 from, const std::vector<platform::Vec2>& points);
  // As Drag, with each leg cut into steps of at most `maxStep` pixels, one per frame.
  void Trace(platform::Vec2 from, const std::vector<platform::Vec2>& points, float maxStep);
  // Presses at `press` and, within the same input step, slides to `grip` (so what follows
  // the finger never sees the press point), then moves along `points` as Drag does.
  void Grab(platform::Vec2 press, platform::Vec2 grip, const std::vector<platform::Vec2>& points);
  // Presses at `press`, slides within the same input step to `radius` pixels from `centre`
  // towards the press, and goes round `centre` from `fromDegrees` to `toDegrees`
  // (counter-clockwise from screen up, the shorter way), a few degrees per frame.
  void Turn(platform::Vec2 press, platform::Vec2 centre, float radius, float fromDegrees, float toDegrees);

 private:
  platform::TouchScript* Script() const;
  // One leg per point, each cut into the pace's frames; then the hold and the lift.
  void Legs(platform::TouchScript& s, platform::Vec2 at, const std::vector<platform::Vec2>& points);
  platform::Engine& _engine;
  const Pace& _pace;
  int _rest = 0;
};

}  // namespace autoplay
