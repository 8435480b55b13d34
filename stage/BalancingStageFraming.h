#pragma once
// How a stage wants the scene's main camera placed while it lives: a region of the
// stage's plane (its centre and the width and height that must stay in view) and a
// vertical field of view. The camera looks straight along +Z at the centre from the
// distance at which the whole region fits the screen's aspect, and follows the screen
// when its size changes. When the stage goes, the camera goes back to where it was before
// any stage framed it, so the other modes of the scene keep their own view.
//
// Framings stack, per scene: one that starts while another lives takes over, and when it
// goes the one below applies again (a new stage may be made before the old one has gone).
//
// A stage may also tint the place it stands in: `_skyColor` (with some opacity) is the
// camera's overhead sky colour while the stage lives, so a group of stages can have a
// sky of its own; clear, the scene's sky stays.
#include "platform/camera/Camera.h"
#include "platform/math/Color.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"
#include "platform/resources/Fields.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class BalancingStageFraming : public platform::Component {
 public:
  struct Pose {
    platform::Vec3 position;
    platform::Quat rotation;
    float fieldOfView = 60;
    platform::Color sky{0, 0, 0, 0};
  };

  static void Describe(platform::Fields<BalancingStageFraming>& f) {
    f.Private("_frameCenter", &BalancingStageFraming::_frameCenter)
        .Private("_frameSize", &BalancingStageFraming::_frameSize)
        .Private("_fieldOfView", &BalancingStageFraming::_fieldOfView)
        .Private("_skyColor", &BalancingStageFraming::_skyColor);
  }

  // The camera placement that frames the region on a screen of `pixels`.
  Pose PoseFor(platform::Vec2 pixels) const;
  bool IsValid() const;
  // Content validation: the fields IsValid asks for, each named.
  void CheckContent(platform::LoadContext& ctx) const;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void Apply();
  static void Place(platform::Camera& camera, const Pose& pose);

  platform::Vec3 _frameCenter{0, 0, 0};
  platform::Vec2 _frameSize{10, 18};
  float _fieldOfView = 60;
  platform::Color _skyColor{0, 0, 0, 0};
  platform::Vec2 _appliedFor{};
};
