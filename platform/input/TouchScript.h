#pragma once
// Scripted touches for tests and the autoplay bot: a queue of steps played one input step
// at a time, pushed through Input::Push exactly as a real finger would be.
//
//   script.Down(0, {360, 640}).Wait(2).MoveTo(0, {400, 640}).Wait(1).Up(0);
//   script.Tap({100, 100});                      // press, one frame, release
//   script.Drag(0, {100, 100}, {300, 100}, 10);  // ten frames of moves between them
#include <deque>

#include "platform/input/Input.h"

namespace platform {

class TouchScript {
 public:
  TouchScript& Down(int finger, Vec2 p);
  TouchScript& MoveTo(int finger, Vec2 p);
  TouchScript& Up(int finger, Vec2 p);
  TouchScript& Up(int finger);  // where the finger last was
  // Lets `frames` input steps pass before the next step.
  TouchScript& Wait(int frames);
  TouchScript& Tap(Vec2 p, int finger = 0);
  TouchScript& Drag(int finger, Vec2 from, Vec2 to, int frames);

  // Pushes the events due at this input step; the engine's input step calls it.
  void Step();
  bool Done() const { return _steps.empty(); }
  void Clear();

  // Where each scripted finger was last, and whether it is down there now.
  struct Finger {
    int finger;
    Vec2 p;
    bool down;
  };
  const std::deque<Finger>& Fingers() const { return _last; }

 private:
  struct Step_ {
    bool wait;
    int frames;
    TouchEvent event;
    bool useLast;  // Up at the finger's last position
  };
  Vec2 LastOf(int finger) const;
  std::deque<Step_> _steps;
  int _waiting = 0;
  std::deque<Finger> _last;
};

}  // namespace platform
