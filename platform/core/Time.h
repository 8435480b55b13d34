#pragma once
// Frame time of one engine, sampled once per frame by it and read by what it runs.
#include <cstdint>

namespace platform {

class Time {
 public:
  static constexpr float kFixedDeltaTime = 0.02f;
  static constexpr int kMaxFixedStepsPerFrame = 5;

  float DeltaTime() const { return _deltaTime; }  // scaled
  float UnscaledDeltaTime() const { return _unscaledDeltaTime; }
  static constexpr float FixedDeltaTime() { return kFixedDeltaTime; }
  double GameTime() const { return _gameTime; }  // scaled seconds since the engine started
  int64_t FrameCount() const { return _frameCount; }
  float TimeScale() const { return _timeScale; }
  void SetTimeScale(float s) { _timeScale = s < 0 ? 0 : s; }
  int TargetFrameRate() const { return _targetFrameRate; }
  void SetTargetFrameRate(int fps) { _targetFrameRate = fps; }
  bool InFixedStep() const { return _inFixedStep; }

  // Engine only.
  void BeginFrame(float unscaledDt);
  void SetInFixedStep(bool v) { _inFixedStep = v; }

 private:
  float _deltaTime = 0;
  float _unscaledDeltaTime = 0;
  double _gameTime = 0;
  int64_t _frameCount = 0;
  float _timeScale = 1;
  int _targetFrameRate = -1;
  bool _inFixedStep = false;
};

// Turns measured frame time into whole fixed steps; pure, so it can be tested without a
// window. Steps beyond the per-frame limit are dropped rather than accumulated, so a long
// stall does not make the simulation race afterwards.
class FixedStepClock {
 public:
  explicit FixedStepClock(float step = Time::kFixedDeltaTime, int maxSteps = Time::kMaxFixedStepsPerFrame)
      : _step(step), _maxSteps(maxSteps) {}
  int Advance(float dt);
  double Accumulator() const { return _accumulator; }

 private:
  float _step;
  int _maxSteps;
  double _accumulator = 0;
};

}  // namespace platform
