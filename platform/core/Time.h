#pragma once
// Frame time, sampled once per frame by the engine and read by everyone else.
#include <cstdint>

namespace platform {

class Time {
 public:
  static constexpr float kFixedDeltaTime = 0.02f;
  static constexpr int kMaxFixedStepsPerFrame = 5;

  static float DeltaTime() { return _deltaTime; }              // scaled
  static float UnscaledDeltaTime() { return _unscaledDeltaTime; }
  static float FixedDeltaTime() { return kFixedDeltaTime; }
  static double GameTime() { return _gameTime; }                // scaled seconds since start
  static int64_t FrameCount() { return _frameCount; }
  static float TimeScale() { return _timeScale; }
  static void SetTimeScale(float s) { _timeScale = s < 0 ? 0 : s; }
  static int TargetFrameRate() { return _targetFrameRate; }
  static void SetTargetFrameRate(int fps) { _targetFrameRate = fps; }
  static bool InFixedStep() { return _inFixedStep; }

  // Engine only.
  static void BeginFrame(float unscaledDt);
  static void SetInFixedStep(bool v) { _inFixedStep = v; }
  static void Reset();

 private:
  static inline float _deltaTime = 0;
  static inline float _unscaledDeltaTime = 0;
  static inline double _gameTime = 0;
  static inline int64_t _frameCount = 0;
  static inline float _timeScale = 1;
  static inline int _targetFrameRate = -1;
  static inline bool _inFixedStep = false;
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
