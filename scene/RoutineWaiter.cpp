/*
 * Polls a flag once a frame until Signal() clears it.
 */
#include "scene/RoutineWaiter.h"

platform::Routine RoutineWaiter::Wait() {
  for (;;) {
    if (!_isWaiting) {
      _isWaiting = true;
      co_return;
    }
    co_await platform::NextFrame{};
  }
}
