#pragma once
// The camera room: a Camera component that looks along its node's +Z with +Y up (world Y
// up, X right: a left-handed frame) and the conversions between world points, screen
// pixels (origin at the bottom-left) and rays. The main camera is the first enabled
// camera marked IsMain in the running scene (else the first enabled one).
#include "platform/math/Color.h"
#include "platform/math/Mat4.h"
#include "platform/math/Quat.h"
#include "platform/math/Ray.h"
#include "platform/math/Vec.h"
#include "platform/resources/Fields.h"
#include "platform/scene/Component.h"

namespace platform {

class Camera : public Component {
 public:
  bool Orthographic = false;
  float FieldOfView = 60;       // vertical, degrees (perspective)
  float OrthographicSize = 5;   // half the view height in world units (orthographic)
  float NearClip = 0.3f;
  float FarClip = 1000;
  // The colour at the horizon and, where nothing is drawn, all over the view.
  platform::Color BackgroundColor{0.19f, 0.30f, 0.47f, 1};
  // The colour straight up: with some opacity the view's background is a sky, shading from
  // BackgroundColor at the horizon to this overhead. Clear (the default): one colour.
  platform::Color SkyColor{0, 0, 0, 0};
  // Distances over which what is drawn fades into BackgroundColor, far things reading as
  // far; HazeEnd at or below HazeStart: no haze.
  float HazeStart = 0;
  float HazeEnd = 0;
  bool IsMain = true;

  static void Describe(Fields<Camera>& f) {
    f.Field("Orthographic", &Camera::Orthographic)
        .Field("FieldOfView", &Camera::FieldOfView)
        .Field("OrthographicSize", &Camera::OrthographicSize)
        .Field("NearClip", &Camera::NearClip)
        .Field("FarClip", &Camera::FarClip)
        .Field("BackgroundColor", &Camera::BackgroundColor)
        .Field("SkyColor", &Camera::SkyColor)
        .Field("HazeStart", &Camera::HazeStart)
        .Field("HazeEnd", &Camera::HazeEnd)
        .Field("IsMain", &Camera::IsMain);
  }

  // Content validation: a view the projection cannot make (a field of view of 0 or 180 or
  // more, an orthographic size of 0, clip planes out of order).
  void CheckContent(LoadContext& ctx) const;

  // The main camera of the running engine's scene, or null.
  static Camera* Main();
  // The main camera among the enabled cameras of `scene`, or null.
  static Camera* MainOf(const Scene& scene);

  Mat4 ViewMatrix() const;
  Mat4 ProjectionMatrix(float aspect) const;
  // Projection * view for a target of width × height pixels.
  Mat4 ViewProjection(Vec2 pixelSize) const;

  // Screen conversions over the engine's screen (its Width × Height) or a target of the given
  // size. Screen points are (x, y) pixels and z = the distance in front of the camera
  // along its forward axis, in world units.
  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 WorldToScreenPoint(Vec3 world, Vec2 pixelSize) const;
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 ScreenToWorldPoint(Vec3 screen, Vec2 pixelSize) const;
  // The ray from the near plane through a screen point (z is ignored).
  Ray ScreenPointToRay(Vec3 screen) const;
  Ray ScreenPointToRay(Vec3 screen, Vec2 pixelSize) const;

  void OnEnable() override;
  void OnDisable() override;
  ~Camera() override;

 private:
  // What the view and projection of WorldToScreenPoint were last made from.
  struct ViewKey {
    Vec3 position;
    Quat rotation;
    float aspect, fieldOfView, orthographicSize, nearClip, farClip;
    bool orthographic;
    bool operator==(const ViewKey& o) const;
  };
  mutable ViewKey _viewKey{};
  mutable Mat4 _view, _projection;
  mutable bool _viewCached = false;
};

}  // namespace platform
