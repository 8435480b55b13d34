#include "platform/core/Time.h"

namespace platform {

void Time::BeginFrame(float unscaledDt) {
  _unscaledDeltaTime = unscaledDt;
  _deltaTime = unscaledDt * _timeScale;
  _gameTime += _deltaTime;
  ++_frameCount;
}

int FixedStepClock::Advance(float dt) {
  if (!(dt > 0)) return 0;
  _accumulator += dt;
  // A hair of tolerance so that 1/60 s frames give a step every 1.2 frames exactly.
  const double eps = 1e-7;
  int steps = 0;
  while (_accumulator + eps >= _step && steps < _maxSteps) {
    _accumulator -= _step;
    ++steps;
  }
  if (steps == _maxSteps && _accumulator >= _step) _accumulator = 0;
  if (_accumulator < 0) _accumulator = 0;
  return steps;
}

}  // namespace platform
