/*
 * Moves a scene's main camera to fit a stage's rectangle and puts it back afterwards. OnEnable
 * saves the camera's state when no framing is alive, joins the scene's shared stack and applies
 * its own pose. Update lets only the newest framing react, and only when the screen's pixel size
 * differs from the one last applied. OnDisable hands the camera to the framing below or, when none
 * is left, restores the saved state.
 */
#include "stage/BalancingStageFraming.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "platform/app/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/resources/LoadContext.h"
#include "platform/scene/Scene.h"

POISE_COMPONENT(BalancingStageFraming);

using platform::Vec2;
using platform::Vec3;

namespace {

// A scene's framings alive, oldest first (the last one places the camera), the camera they
// place and where it stood before the first of them. Each scene has its own: a stage in
// one scene never moves another scene's camera.
struct FramingStack : platform::SceneSystem {
  explicit FramingStack(platform::Scene&) {}
  std::vector<platform::Ref<BalancingStageFraming>> framings;
  platform::Ref<platform::Camera> framedCamera;
  // Filled only when a stack starts. If a later framing overwrote it, the last one to leave would
  // restore another stage's view.
  BalancingStageFraming::Pose cameraBefore;
};

Vec2 ScreenPixels(const platform::Screen& screen) {
  return {static_cast<float>(screen.Width()), static_cast<float>(screen.Height())};
}
}  // namespace

// PoseFor relies on these limits: a field of view of 0 would make the tangent 0 and the distance
// infinite. _fieldOfView needs no isfinite, because NaN and infinity fail the range test.
bool BalancingStageFraming::IsValid() const {
  return _frameSize.x > 0 && _frameSize.y > 0 && std::isfinite(_frameSize.x) && std::isfinite(_frameSize.y) &&
         _fieldOfView > 1 && _fieldOfView < 179 && std::isfinite(_frameCenter.x) && std::isfinite(_frameCenter.y) &&
         std::isfinite(_frameCenter.z);
}

// Each test is the negation of a condition that must hold, so NaN, for which every comparison is
// false, is reported too. Keep the limits in step with IsValid.
void BalancingStageFraming::CheckContent(platform::LoadContext& ctx) const {
  const std::string& name = GetObject().Name();
  if (!(_frameSize.x > 0 && _frameSize.y > 0 && std::isfinite(_frameSize.x) && std::isfinite(_frameSize.y)))
    ctx.Error(name + "._frameSize", fmt::format("({}, {}) must be positive and finite", _frameSize.x, _frameSize.y));
  if (!(_fieldOfView > 1 && _fieldOfView < 179))
    ctx.Error(name + "._fieldOfView", fmt::format("{} must be between 1 and 179 degrees", _fieldOfView));
  if (!(std::isfinite(_frameCenter.x) && std::isfinite(_frameCenter.y) && std::isfinite(_frameCenter.z)))
    ctx.Error(name + "._frameCenter", "is not finite");
}

// The larger of two distances wins. With the default 10 x 18 frame and 60 degrees, halfTan is
// about 0.577 and the height needs 15.6 units. At 1080 x 1920 the width needs only 15.4, so the
// height decides; at 1080 x 2400 it needs 19.2 and decides instead.
BalancingStageFraming::Pose BalancingStageFraming::PoseFor(Vec2 pixels) const {
  float aspect = pixels.y > 0 ? pixels.x / pixels.y : 1.0f;
  // A zero width or height falls back to a square aspect, which keeps the division by aspect below
  // finite.
  if (!(aspect > 0) || !std::isfinite(aspect)) aspect = 1;
  float halfTan = std::tan(_fieldOfView * 0.5f * platform::kDeg2Rad);
  // Far enough back that both the height and the width fit.
  float distance = std::max(_frameSize.y * 0.5f / halfTan, _frameSize.x * 0.5f / (halfTan * aspect));
  // Without a tint of its own, the pose takes the sky saved before any framing, not the camera's
  // current one, which may still hold another stage's tint.
  const FramingStack* stack = GetScene().FindSystem<FramingStack>();
  return {_frameCenter - Vec3::Forward() * distance, platform::Quat::Identity(), _fieldOfView,
          _skyColor.a > 0 ? _skyColor : stack ? stack->cameraBefore.sky : platform::Color{0, 0, 0, 0}};
}

void BalancingStageFraming::Place(platform::Camera& camera, const Pose& pose) {
  camera.Node().SetPositionAndRotation(pose.position, pose.rotation);
  camera.FieldOfView = pose.fieldOfView;
  camera.SkyColor = pose.sky;
}

void BalancingStageFraming::Apply() {
  const FramingStack* stack = GetScene().FindSystem<FramingStack>();
  platform::Camera* camera = stack ? stack->framedCamera.Get() : nullptr;
  if (!camera || !IsValid()) return;
  // Remembers the size this pose was made for; Update compares against it.
  _appliedFor = ScreenPixels(GetEngine().GetScreen());
  Place(*camera, PoseFor(_appliedFor));
}

void BalancingStageFraming::OnEnable() {
  if (!IsValid()) {
    platform::Log::Errorf("[BalancingStageFraming.OnEnable] {}: _frameSize must be positive and _fieldOfView "
                          "between 1 and 179 degrees; the camera stays where it is",
                          GetObject().Name());
    return;
  }
  FramingStack& stack = GetScene().System<FramingStack>();
  // Destroyed framings go first, so the emptiness test below counts only live ones and a fresh
  // stack saves the camera anew.
  std::erase_if(stack.framings, [](const platform::Ref<BalancingStageFraming>& f) { return !f; });
  if (stack.framings.empty() || !stack.framedCamera) {
    stack.framedCamera = platform::Camera::MainOf(GetScene());
    if (!stack.framedCamera) return;  // nothing to frame
    platform::Camera& camera = *stack.framedCamera;
    stack.cameraBefore = {camera.Node().Position(), camera.Node().Rotation(), camera.FieldOfView, camera.SkyColor};
  }
  // Joins only after the camera is saved, since Apply may read the saved sky. The early returns
  // above leave this framing out of the stack, so its OnDisable then moves nothing.
  stack.framings.emplace_back(this);
  Apply();
}

void BalancingStageFraming::OnDisable() {
  FramingStack* stack = GetScene().FindSystem<FramingStack>();
  if (!stack) return;  // this scene never framed its camera
  auto& framings = stack->framings;
  // Must be read before the erase removes this entry. If A is below B and A leaves first, the
  // camera stays with B; when B leaves, the saved state returns.
  bool wasTop = !framings.empty() && framings.back() == this;
  std::erase_if(framings, [this](const platform::Ref<BalancingStageFraming>& f) { return !f || f == this; });
  if (!wasTop) return;
  if (!framings.empty()) {
    framings.back()->Apply();
    return;
  }
  if (platform::Camera* camera = stack->framedCamera.Get()) Place(*camera, stack->cameraBefore);
  stack->framedCamera.Reset();
}

void BalancingStageFraming::Update() {
  const FramingStack* stack = GetScene().FindSystem<FramingStack>();
  if (!stack || stack->framings.empty() || stack->framings.back() != this) return;
  const Vec2 screen = ScreenPixels(GetEngine().GetScreen());
  if (screen.x != _appliedFor.x || screen.y != _appliedFor.y) Apply();
}
