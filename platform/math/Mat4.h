#pragma once
// 4×4 matrices for the camera and the renderer, column-major as OpenGL takes them
// (m[col * 4 + row]). Points are columns: world = M * local.
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"

namespace platform {

struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
};

struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& At(int row, int col) { return m[col * 4 + row]; }
  float At(int row, int col) const { return m[col * 4 + row]; }

  static Mat4 Identity() { return {}; }
  static Mat4 Translation(Vec3 t);
  static Mat4 Scale(Vec3 s);
  static Mat4 Rotation(Quat q);
  // Translation * Rotation * Scale, the placement of a node.
  static Mat4 TRS(Vec3 t, Quat r, Vec3 s);
  // The view of a camera at `position` turned by `rotation`, looking along its +Z with +Y
  // up; view space keeps the left-handed frame (x right, y up, z forward).
  static Mat4 View(Vec3 position, Quat rotation);
  // Projections from that view space to GL clip space (depth -1 at near, +1 at far).
  static Mat4 Perspective(float verticalFovDeg, float aspect, float nearClip, float farClip);
  static Mat4 Orthographic(float left, float right, float bottom, float top, float nearClip, float farClip);

  Mat4 operator*(const Mat4& o) const;
  Vec4 operator*(Vec4 v) const;
  Vec3 TransformPoint(Vec3 p) const;  // w = 1, no divide
  Vec3 TransformDirection(Vec3 d) const;
  // Point with the perspective divide; false when w is (nearly) zero.
  bool Project(Vec3 p, Vec3& out) const;
  // General inverse; the identity when the matrix is singular.
  Mat4 Inverse() const;
};

}  // namespace platform
