/*
 * Finds the main camera and converts between world points, screen pixels and rays. Cameras enter
 * one process-wide list when enabled and leave it when disabled or destroyed, and the main-camera
 * lookup scans that list in order. Projecting goes through the view and projection matrices, while
 * the way back is worked out directly from the field of view or orthographic size, so the two must
 * change together.
 */
#include "platform/camera/Camera.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "platform/core/Screen.h"
#include "platform/resources/LoadContext.h"
#include "platform/scene/Scene.h"

namespace platform {

void Camera::CheckContent(LoadContext& ctx) const {
  const std::string& name = GetObject().Name();
  // The range is tested and then negated so that NaN, which fails both comparisons, is reported
  // too.
  if (!Orthographic && !(FieldOfView > 0 && FieldOfView < 180))
    ctx.Error(name + ".FieldOfView", fmt::format("{} must be above 0 and below 180 degrees", FieldOfView));
  if (Orthographic && !(OrthographicSize > 0 && std::isfinite(OrthographicSize)))
    ctx.Error(name + ".OrthographicSize", fmt::format("{} must be positive and finite", OrthographicSize));
  if (!(NearClip > 0 && FarClip > NearClip && std::isfinite(FarClip)))
    ctx.Error(name + ".NearClip", fmt::format("the clip planes {} to {} must be positive, near before far", NearClip, FarClip));
}

POISE_COMPONENT(Camera);

namespace {
// Enabled cameras in the order they were enabled: cheaper than a scene walk for the
// per-frame Main() calls of HUDs and touch controllers.
std::vector<Camera*>& EnabledCameras() {
  static std::vector<Camera*> cameras;
  return cameras;
}

Vec2 SizeOf(const Screen& screen) { return {static_cast<float>(screen.Width()), static_cast<float>(screen.Height())}; }
}  // namespace

void Camera::OnEnable() {
  auto& list = EnabledCameras();
  // A second enable must not list the camera twice; it keeps its place in the order.
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void Camera::OnDisable() { std::erase(EnabledCameras(), this); }

// The list holds raw pointers, so a camera must leave it before its memory goes; erasing one that
// is not listed does nothing.
Camera::~Camera() { std::erase(EnabledCameras(), this); }

Camera* Camera::MainOf(const Scene& scene) {
  Camera* fallback = nullptr;
  for (Camera* c : EnabledCameras()) {
    // The list is shared by all scenes, so cameras of other scenes are passed over, as are those
    // about to be destroyed.
    if (&c->GetScene() != &scene || !c->IsActiveAndEnabled() || c->GetObject().IsDestroyRequested()) continue;
    if (c->IsMain) return c;
    if (!fallback) fallback = c;
  }
  return fallback;
}

Camera* Camera::Main() {
  Scene* active = Scene::Active();
  return active ? MainOf(*active) : nullptr;
}

Mat4 Camera::ViewMatrix() const { return Mat4::View(Node().Position(), Node().Rotation()); }

Mat4 Camera::ProjectionMatrix(float aspect) const {
  // CheckContent only reports bad values, so the projection clamps its own: a NearClip of 0
  // becomes 0.0001, and a FarClip of 0 then becomes 0.0011.
  float n = std::max(NearClip, 1e-4f);
  float f = std::max(FarClip, n + 1e-3f);
  if (!(aspect > 0) || !std::isfinite(aspect)) aspect = 1;
  if (Orthographic) {
    float h = OrthographicSize;
    return Mat4::Orthographic(-h * aspect, h * aspect, -h, h, n, f);
  }
  float fov = std::clamp(FieldOfView, 1e-3f, 179.0f);
  return Mat4::Perspective(fov, aspect, n, f);
}

Mat4 Camera::ViewProjection(Vec2 size) const {
  float aspect = size.y > 0 ? size.x / size.y : 1;
  return ProjectionMatrix(aspect) * ViewMatrix();
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const { return WorldToScreenPoint(world, SizeOf(GetRun().GetScreen())); }
Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const { return ScreenToWorldPoint(screen, SizeOf(GetRun().GetScreen())); }
Ray Camera::ScreenPointToRay(Vec3 screen) const { return ScreenPointToRay(screen, SizeOf(GetRun().GetScreen())); }

namespace {
// Unlike ==, this makes a NaN equal to itself, so a NaN field does not force a rebuild on each
// call, and it tells 0 from -0.
bool Same(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
}  // namespace

bool Camera::ViewKey::operator==(const ViewKey& o) const {
  return Same(position.x, o.position.x) && Same(position.y, o.position.y) && Same(position.z, o.position.z) &&
         Same(rotation.x, o.rotation.x) && Same(rotation.y, o.rotation.y) && Same(rotation.z, o.rotation.z) &&
         Same(rotation.w, o.rotation.w) && Same(aspect, o.aspect) && Same(fieldOfView, o.fieldOfView) &&
         Same(orthographicSize, o.orthographicSize) && Same(nearClip, o.nearClip) && Same(farClip, o.farClip) &&
         orthographic == o.orthographic;
}

Vec3 Camera::WorldToScreenPoint(Vec3 world, Vec2 size) const {
  // Every HUD asks once a frame: the matrices are made again only when what they are made
  // of changed, bit for bit, so the answer is the one a fresh pair would give.
  const ViewKey key{Node().Position(), Node().Rotation(), size.y > 0 ? size.x / size.y : 1, FieldOfView,
                    OrthographicSize,  NearClip,         FarClip,                          Orthographic};
  // _viewCached covers the first call, when the key is still zeroed and no matrices have been made
  // from it.
  if (!_viewCached || !(key == _viewKey)) {
    _view = Mat4::View(key.position, key.rotation);
    _projection = ProjectionMatrix(key.aspect);
    _viewKey = key;
    _viewCached = true;
  }
  Vec3 view = _view.TransformPoint(world);
  Vec4 clip = _projection * Vec4{view.x, view.y, view.z, 1};
  // A point on the camera plane has no screen position; keep the arithmetic finite.
  float w = std::fabs(clip.w) < 1e-12f ? 1e-12f : clip.w;
  float nx = clip.x / w, ny = clip.y / w;
  // Maps -1..1 onto the pixels: on a screen 800 wide, nx 0.5 gives (0.25 + 0.5) * 800 = 600. z
  // keeps the view depth, which ScreenToWorldPoint needs to undo this.
  return {(nx * 0.5f + 0.5f) * size.x, (ny * 0.5f + 0.5f) * size.y, view.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen, Vec2 size) const {
  // The point at view depth z that projects onto the pixel.
  float nx = size.x > 0 ? screen.x / size.x * 2 - 1 : 0;
  float ny = size.y > 0 ? screen.y / size.y * 2 - 1 : 0;
  float aspect = size.y > 0 ? size.x / size.y : 1;
  Vec3 view;
  if (Orthographic) {
    view = {nx * OrthographicSize * aspect, ny * OrthographicSize, screen.z};
  } else {
    // Half the view height at depth z is t * z. With 90 degrees t is 1, so at depth 10, aspect 2
    // and nx 0.5 the point lies 0.5 * 1 * 2 * 10 = 10 to the right.
    float t = std::tan(std::clamp(FieldOfView, 1e-3f, 179.0f) * kDeg2Rad * 0.5f);
    view = {nx * t * aspect * screen.z, ny * t * screen.z, screen.z};
  }
  return Node().Position() + Node().Rotation() * view;
}

Ray Camera::ScreenPointToRay(Vec3 screen, Vec2 size) const {
  float n = std::max(NearClip, 1e-4f);
  Vec3 nearPoint = ScreenToWorldPoint({screen.x, screen.y, n}, size);
  Vec3 dir;
  // Orthographic rays run parallel to forward; perspective rays spread from the camera position
  // through the near point.
  if (Orthographic) {
    dir = Node().Forward();
  } else {
    dir = (nearPoint - Node().Position()).Normalized();
  }
  if (dir.SqrLength() == 0) dir = Node().Forward();
  return {nearPoint, dir};
}

}  // namespace platform
