#include "platform/math/Quat.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  // fmod of a tiny negative can land exactly on 360 after the add.
  if (r >= 360.0f) r -= 360.0f;
  return r;
}
}  // namespace

Quat Quat::FromEuler(Vec3 d) {
  // Z first, then X, then Y: q = qy * qx * qz.
  Quat qx = AngleAxis(d.x, {1, 0, 0});
  Quat qy = AngleAxis(d.y, {0, 1, 0});
  Quat qz = AngleAxis(d.z, {0, 0, 1});
  return qy * qx * qz;
}

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
  Vec3 n = axis.Normalized();
  if (n.SqrLength() == 0) return Identity();
  float half = degrees * kDeg2Rad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::FromToRotation(Vec3 from, Vec3 to) {
  Vec3 a = from.Normalized(), b = to.Normalized();
  if (a.SqrLength() == 0 || b.SqrLength() == 0) return Identity();
  float d = Vec3::Dot(a, b);
  if (d < -0.999999f) {
    Vec3 axis = Vec3::Cross({1, 0, 0}, a);
    if (axis.SqrLength() < 1e-6f) axis = Vec3::Cross({0, 1, 0}, a);
    return AngleAxis(180.0f, axis);
  }
  Vec3 c = Vec3::Cross(a, b);
  return Quat{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

Quat Quat::Normalized() const {
  float len = std::sqrt(x * x + y * y + z * z + w * w);
  if (len < 1e-12f) return Identity();
  return {x / len, y / len, z / len, w / len};
}

Quat Quat::Slerp(Quat a, Quat b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  float d = Dot(a, b);
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  if (d > 0.9995f) {
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                a.w + (b.w - a.w) * t}
        .Normalized();
  }
  float theta = std::acos(d);
  float s = std::sin(theta);
  float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

float Quat::Angle(Quat a, Quat b) {
  float d = std::min(std::fabs(Dot(a.Normalized(), b.Normalized())), 1.0f);
  return 2.0f * std::acos(d) * kRad2Deg;
}

Vec3 Quat::operator*(Vec3 v) const {
  Vec3 u{x, y, z};
  Vec3 t = Vec3::Cross(u, v) * 2.0f;
  return v + t * w + Vec3::Cross(u, t);
}

Vec3 Quat::Euler() const {
  // Inverse of q = qy * qx * qz, from the rotation matrix R = Ry Rx Rz:
  //   R12 = -sin x, R02 = cos x sin y, R22 = cos x cos y, R10 = cos x sin z, R11 = cos x cos z.
  // X comes from atan2 rather than asin, which loses all precision near ±90°, and the work is
  // done in double so that Y and Z stay exact until cos x is truly nothing.
  const double x = this->x, y = this->y, z = this->z, w = this->w;
  const double n = x * x + y * y + z * z + w * w;
  if (!(n > 1e-24) || !std::isfinite(n)) return {0, 0, 0};
  const double s = 2.0 / n;
  const double r12 = s * (y * z - w * x);
  const double r02 = s * (x * z + w * y);
  const double r22 = 1.0 - s * (x * x + y * y);
  const double r10 = s * (x * y + w * z);
  const double r11 = 1.0 - s * (x * x + z * z);
  const double cosX = std::hypot(r10, r11);
  double ex = std::atan2(-r12, cosX), ey, ez;
  if (cosX > 1e-12) {
    ey = std::atan2(r02, r22);
    ez = std::atan2(r10, r11);
  } else {
    // At the pole only Y - Z (X = +90°) or Y + Z (X = -90°) is defined: all of it goes to Y.
    const double r00 = 1.0 - s * (y * y + z * z);
    const double r20 = s * (x * z - w * y);
    ey = std::atan2(-r20, r00);
    ez = 0;
  }
  const double toDeg = 180.0 / 3.14159265358979323846;
  return {Wrap360(static_cast<float>(ex * toDeg)), Wrap360(static_cast<float>(ey * toDeg)),
          Wrap360(static_cast<float>(ez * toDeg))};
}

}  // namespace platform
