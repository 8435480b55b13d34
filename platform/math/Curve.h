#pragma once
// An authored curve from float to float: keyframes with in and out tangents, evaluated
// with cubic Hermite segments and held flat outside the first and last key.
#include <vector>

namespace platform {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
  bool operator==(const Keyframe&) const = default;
};

class Curve {
 public:
  Curve() = default;
  explicit Curve(std::vector<Keyframe> keys);
  // Two keys joined by a straight line.
  static Curve Linear(float t0, float v0, float t1, float v1);

  float Evaluate(float t) const;
  const std::vector<Keyframe>& Keys() const { return _keys; }
  bool Empty() const { return _keys.empty(); }
  // Time of the last key; 0 for an empty curve.
  float EndTime() const { return _keys.empty() ? 0.0f : _keys.back().time; }
  bool operator==(const Curve&) const = default;

 private:
  std::vector<Keyframe> _keys;  // sorted by time
};

}  // namespace platform
