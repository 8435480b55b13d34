#pragma once
// Rotations. Euler angles are degrees, composed by turning about Z first, then X, then Y,
// and read back in [0, 360).
#include "platform/math/Vec.h"

namespace platform {

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quat Identity() { return {}; }
  static Quat FromEuler(Vec3 degrees);
  static Quat FromEuler(float xDeg, float yDeg, float zDeg) { return FromEuler({xDeg, yDeg, zDeg}); }
  // Zero-length axes give the identity.
  static Quat AngleAxis(float degrees, Vec3 axis);
  // The shortest rotation that takes direction `from` onto `to`.
  static Quat FromToRotation(Vec3 from, Vec3 to);
  static Quat Slerp(Quat a, Quat b, float t);
  static float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  // Angle in degrees between two rotations.
  static float Angle(Quat a, Quat b);

  Vec3 Euler() const;
  Quat Inverse() const { return {-x, -y, -z, w}; }
  Quat Normalized() const;
  Quat operator*(Quat o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  Vec3 operator*(Vec3 v) const;
  constexpr bool operator==(const Quat&) const = default;
};

}  // namespace platform
