#pragma once
// The one directional light of a scene: it shines along its node's +Z. A scene without
// one is lit by a default sun from above-left-front so authored content always reads.
#include "platform/math/Color.h"
#include "platform/math/Quat.h"
#include "platform/resources/Fields.h"
#include "platform/scene/Component.h"

namespace platform {

class DirectionalLight : public Component {
 public:
  platform::Color LightColor{1.0f, 0.97f, 0.92f, 1};
  float Intensity = 1.0f;
  platform::Color Ambient{0.36f, 0.38f, 0.44f, 1};
  bool Shadows = true;
  float ShadowStrength = 0.65f;  // 0: no darkening, 1: shadowed parts get ambient only

  static void Describe(Fields<DirectionalLight>& f) {
    f.Field("Color", &DirectionalLight::LightColor)
        .Field("Intensity", &DirectionalLight::Intensity)
        .Field("Ambient", &DirectionalLight::Ambient)
        .Field("Shadows", &DirectionalLight::Shadows)
        .Field("ShadowStrength", &DirectionalLight::ShadowStrength);
  }

  // The turn of the default sun when a scene has no light.
  static Quat DefaultRotation() { return Quat::FromEuler(50, -30, 0); }
};

}  // namespace platform
