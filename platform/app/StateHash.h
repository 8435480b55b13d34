#pragma once
// The state hash of a run: one SHA-256 digest over what a player or a test could tell apart
// at a moment of play. Two runs with the same seed, content and input reach the same hash;
// a replay proves itself by reaching the hash its attempt reached.
//
// What enters: every object of the scene in hierarchy order (name, active flag, layer,
// local position, rotation and scale), every body's world position, rotation, velocity,
// angular velocity, kinematic and sleeping flags, and the UI's visible tree as laid out for
// the screen (each shown element's name, screen rectangle, text, colours, picture, whether
// its button can be pressed), then whatever the game adds (its score). Only values are
// written, each at a fixed width, little-endian, floats by their bits: no padding, no
// pointer and no address-ordered container enters the digest.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/math/Color.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"

namespace platform {

class Scene;
class UiLayout;

// Bytes in a fixed order and width, to be digested.
class StateBytes {
 public:
  StateBytes& Text(std::string_view text);  // its length first, so "ab"+"c" differs from "a"+"bc"
  StateBytes& U64(uint64_t v);
  StateBytes& I64(int64_t v) { return U64(static_cast<uint64_t>(v)); }
  StateBytes& Flag(bool v);
  StateBytes& F32(float v);
  StateBytes& V2(Vec2 v) { return F32(v.x).F32(v.y); }
  StateBytes& V3(Vec3 v) { return F32(v.x).F32(v.y).F32(v.z); }
  StateBytes& Q(Quat q) { return F32(q.x).F32(q.y).F32(q.z).F32(q.w); }
  StateBytes& C(Color c) { return F32(c.r).F32(c.g).F32(c.b).F32(c.a); }
  const std::string& Bytes() const { return _bytes; }

 private:
  std::string _bytes;
};

// Lower-case hex of the SHA-256 digest of `bytes`.
std::string Sha256Hex(std::string_view bytes);

// The scene's objects, bodies and visible UI (laid out by the engine's `layout` for
// `screenPixels`), then `extra`.
void AppendSceneState(Scene& scene, UiLayout& layout, Vec2 screenPixels, StateBytes& out);
std::string RunStateHash(Scene& scene, UiLayout& layout, Vec2 screenPixels, std::string_view extra);

}  // namespace platform
