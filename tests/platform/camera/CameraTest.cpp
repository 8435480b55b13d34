/*
 * Checks the camera's conversions between world points, screen points and rays, in perspective and
 * orthographic view, and the choice of the main camera. The fixture owns an engine, and its helper
 * puts cameras into that engine's active scene. Most conversions are given a fixed portrait
 * screen, so their expected pixels do not depend on the engine's own screen size; one test leaves
 * the size out to cover that default. The main camera test is a single sequence in which each step
 * builds on the state the one before left.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "platform/app/Engine.h"
#include "platform/camera/Camera.h"
#include "platform/core/Screen.h"
#include "platform/scene/Scene.h"

using namespace platform;

namespace {

constexpr Vec2 kScreen{720, 1280};

// The tolerance holds for each axis by itself, not for the distance between the points.
void ExpectNear(Vec3 a, Vec3 b, float tol, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

class CameraTest : public ::testing::Test {
 protected:
  // Angles are in degrees. The scene owns the object and its camera; the pointer returned is good
  // until the object is destroyed.
  Camera* MakeCamera(Vec3 pos, Vec3 euler, bool ortho = false) {
    SceneObject* o = engine.ActiveScene().CreateObject("Camera");
    o->Node().SetPosition(pos);
    o->Node().SetEulerAngles(euler);
    Camera* c = o->AddComponent<Camera>();
    c->Orthographic = ortho;
    return c;
  }
  Engine engine;
};

TEST_F(CameraTest, WorldPointGoesToTheScreenAndBackAlongItsRay) {
  struct Case {
    const char* name;
    Vec3 camPos, camEuler;
    bool ortho;
    Vec3 world;
  };
  const Case cases[] = {
      {"straight ahead", {0, 0, 0}, {0, 0, 0}, false, {0, 0, 10}},
      {"off to the upper right", {0, 0, 0}, {0, 0, 0}, false, {2.5f, 4, 12}},
      {"stage camera looking down", {0, 3.2f, -9.5f}, {16, 0, 0}, false, {-2.2f, 0.5f, 0.5f}},
      {"turned and rolled", {1, 2, -3}, {10, 35, 15}, false, {4, -1, 6}},
      {"near plane corner", {0, 0, 0}, {0, 0, 0}, false, {0.1f, -0.17f, 0.31f}},
      {"orthographic", {0, 1, -10}, {0, 0, 0}, true, {3, -2, 4}},
      {"orthographic turned", {2, 5, -4}, {40, -20, 0}, true, {1, 0, 2}},
  };
  for (const Case& c : cases) {
    Camera* cam = MakeCamera(c.camPos, c.camEuler, c.ortho);
    // The z of the result is the depth in front of the camera. It has to be passed back unchanged,
    // as the way back to the world needs it to pick one point on the pixel's ray.
    Vec3 s = cam->WorldToScreenPoint(c.world, kScreen);
    ExpectNear(cam->ScreenToWorldPoint(s, kScreen), c.world, 2e-3f, c.name);
    Ray r = cam->ScreenPointToRay(s, kScreen);
    EXPECT_NEAR(r.direction.Length(), 1.0f, 1e-4f) << c.name;
    Vec3 toPoint = c.world - r.origin;
    // With a unit direction this dot product is the distance along the ray to the place nearest
    // the point. If the point lies on the ray, r.At(along) gives it back.
    float along = Vec3::Dot(toPoint, r.direction);
    EXPECT_GT(along, 0) << c.name << ": the point lies ahead of the ray";
    ExpectNear(r.At(along), c.world, 2e-3f, c.name);
    // The ray starts on the near plane.
    EXPECT_NEAR(Vec3::Dot(r.origin - cam->Node().Position(), cam->Node().Forward()), cam->NearClip, 1e-3f) << c.name;
    // Destroy only marks the object; the flush takes it out, so cameras do not pile up from case
    // to case.
    engine.ActiveScene().Destroy(&cam->GetObject());
    engine.ActiveScene().FlushDestroyed();
  }
}

TEST_F(CameraTest, ScreenOriginIsBottomLeftAndTheCameraLooksAlongPlusZ) {
  Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 0});
  cam->FieldOfView = 60;
  Vec3 centre = cam->WorldToScreenPoint({0, 0, 5}, kScreen);
  // The centre is half of 720 by 1280, and the depth is the distance of 5.
  ExpectNear(centre, {360, 640, 5}, 1e-3f, "centre");
  EXPECT_GT(cam->WorldToScreenPoint({1, 0, 5}, kScreen).x, 360) << "+X is to the right";
  EXPECT_GT(cam->WorldToScreenPoint({0, 1, 5}, kScreen).y, 640) << "+Y is up";
  // The top edge of a 60° view at distance 5.
  float top = 5 * std::tan(30 * kDeg2Rad);
  // The field of view is vertical, so the top edge is 30° above the axis: 5 * tan 30° is about
  // 2.89 units up, which must land on the top pixel row, 1280.
  EXPECT_NEAR(cam->WorldToScreenPoint({0, top, 5}, kScreen).y, 1280, 0.05f);
  EXPECT_LT(cam->WorldToScreenPoint({0, 0, -5}, kScreen).z, 0) << "behind the camera has negative depth";
  Ray r = cam->ScreenPointToRay({360, 640, 0}, kScreen);
  ExpectNear(r.direction, {0, 0, 1}, 1e-5f, "centre ray");
}

TEST_F(CameraTest, OrthographicSizeIsHalfTheViewHeight) {
  Camera* cam = MakeCamera({0, 0, -10}, {0, 0, 0}, true);
  cam->OrthographicSize = 4;
  // A size of 4 shows 8 units over 1280 pixels, 160 pixels a unit. Heights of 4 and -4 fall on the
  // top and bottom edges.
  EXPECT_NEAR(cam->WorldToScreenPoint({0, 4, 0}, kScreen).y, 1280, 1e-2f);
  EXPECT_NEAR(cam->WorldToScreenPoint({0, -4, 0}, kScreen).y, 0, 1e-2f);
  // The width follows from the aspect ratio: 4 * 720 / 1280 is 2.25 units, or 360 pixels right of
  // the centre at 360.
  EXPECT_NEAR(cam->WorldToScreenPoint({4 * 720.0f / 1280.0f, 0, 0}, kScreen).x, 720, 1e-2f);
  Ray a = cam->ScreenPointToRay({10, 10, 0}, kScreen), b = cam->ScreenPointToRay({700, 1200, 0}, kScreen);
  ExpectNear(a.direction, b.direction, 1e-6f, "parallel rays");
}

TEST_F(CameraTest, DefaultConversionsUseTheScreenSize) {
  engine.GetScreen().SetSize(400, 800);
  Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 0});
  // Without a size argument the engine's 400 by 800 applies, whose centre is 200, 400.
  ExpectNear(cam->WorldToScreenPoint({0, 0, 3}), {200, 400, 3}, 1e-3f, "centre of a 400x800 screen");
}

TEST_F(CameraTest, MainCameraIsTheFirstEnabledMarkedMainElseTheFirstEnabled) {
  EXPECT_EQ(Camera::Main(), nullptr);
  Camera* a = MakeCamera({}, {});
  a->IsMain = false;
  Camera* b = MakeCamera({}, {});
  // The first camera was made earlier but is marked as not main. The second was left as created,
  // so a new camera counts as main unless told otherwise.
  EXPECT_EQ(Camera::Main(), b);
  b->GetObject().SetActive(false);
  EXPECT_EQ(Camera::Main(), a) << "a hidden main camera gives way";
  a->SetEnabled(false);
  // One camera is disabled and the other's object is hidden; either is enough to rule a camera
  // out.
  EXPECT_EQ(Camera::Main(), nullptr);
  b->GetObject().SetActive(true);
  EXPECT_EQ(Camera::Main(), b);
  // A camera in another scene (a validation scratch scene, say) is never the main one.
  Scene other(engine, "other");
  // This camera is enabled and main by default, so its scene is the one thing that keeps it from
  // being chosen below.
  other.CreateObject("cam")->AddComponent<Camera>();
  engine.ActiveScene().Destroy(&b->GetObject());
  EXPECT_EQ(Camera::Main(), nullptr) << "destroyed at the end of the frame, already out";
}

}  // namespace
