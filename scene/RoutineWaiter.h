#pragma once
// Lets a routine wait until a done callback has fired: hand Signal() to the callback, then
// `platform::Routine w = waiter.Wait(); co_await w;`. A signal before the wait starts
// ends the wait at its first step; a finished wait re-arms the waiter for the next round.
#include "platform/routine/Routine.h"

class RoutineWaiter {
 public:
  void Signal() { _isWaiting = false; }
  platform::Routine Wait();
  bool IsWaiting() const { return _isWaiting; }

 private:
  bool _isWaiting = true;
};
