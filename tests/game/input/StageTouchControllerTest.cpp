// The stage touch controller through scripted touches on HUD centre handles: the held
// object's main model goes to the first touch's point on the picking plane every fixed
// step, keeping its depth; off the plane, with the plane beyond the ray's 100 units, without
// a touch or after the release nothing moves; a second finger neither takes nor drops the
// hold; hiding the handles at the finish lets go. Its scene object comes back once it is
// gone.
#include <limits>

#include "tests/game/stage/StageTestSupport.h"

using namespace stagetest;

namespace {

class StageTouchControllerTest : public StageHudTest {
 protected:
  TouchController_WithStage* Controller() { return TouchController_WithStage::Of(rig.Scene()); }
};

TEST_F(StageTouchControllerTest, HoldingTheCentreMovesTheObjectToTheTouchOnThePlaneKeepingItsDepth) {
  Open(900);
  const Vec3 start = object->MainModelPosition();
  ASSERT_FLOAT_EQ(start.z, kStageZ);
  Vec2 from = StageRig::CentreOf(hud->Center());
  Vec2 to = from + Vec2(-120, 210);
  rig.Script().Down(0, from).Wait(2).MoveTo(0, to).Wait(3);
  rig.Play();
  ASSERT_NE(Controller(), nullptr);
  EXPECT_EQ(Controller()->HandlingObject(), object);
  EXPECT_NE(rig.Scene().Find(TouchController_WithStage::kObjectName), nullptr);
  Vec3 hit = StageRig::OnPlane(to);
  Vec3 now = object->MainModelPosition();
  EXPECT_NEAR(now.x, hit.x, 0.01f);
  EXPECT_NEAR(now.y, hit.y, 0.01f);
  EXPECT_FLOAT_EQ(now.z, start.z) << "the hit lies on the plane's face, the object keeps its own depth";
  // The pressed look while held, the idle one after.
  BObjHUDHandle* centre = hud->Center();
  EXPECT_TRUE(centre->IsPressed());
  EXPECT_TRUE(StageRig::Shows(centre->OBJ_Pressed.Get()));

  rig.Script().Up(0);
  rig.Play();
  EXPECT_EQ(Controller()->HandlingObject(), nullptr);
  EXPECT_FALSE(centre->IsPressed());
  EXPECT_FALSE(StageRig::Shows(centre->OBJ_Pressed.Get()));
  Vec3 released = object->MainModelPosition();
  rig.Script().Down(1, to + Vec2(150, -300)).Wait(3).Up(1);  // a finger on nothing
  rig.Play();
  EXPECT_NEAR((object->MainModelPosition() - released).Length(), 0, 1e-4f);
  EXPECT_TRUE(rig.log.Errors().empty()) << rig.log.Errors()[0];
}

TEST_F(StageTouchControllerTest, AFlingOffThePlaneLeavesTheObjectWhereItLastWas) {
  Open(900);
  Vec2 from = StageRig::CentreOf(hud->Center());
  rig.Script().Down(0, from).Wait(2).MoveTo(0, from + Vec2(0, 100)).Wait(2);
  rig.Play();
  const Vec3 last = object->MainModelPosition();
  ASSERT_GT(last.y, StageRig::OnPlane(from).y + 1) << "it followed the finger on the plane";
  // Flung far past the plane's edge and off the screen, then nonsense from a broken source.
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  rig.Script().MoveTo(0, {-4000, 9000}).Wait(1).MoveTo(0, {30000, -20000}).Wait(2).MoveTo(0, {inf, nan}).Wait(2);
  rig.Play();
  EXPECT_NEAR((object->MainModelPosition() - last).Length(), 0, 1e-4f);
  EXPECT_EQ(Controller()->HandlingObject(), object) << "still held: the finger is down";
  rig.Script().Up(0);
  rig.Play();
  EXPECT_TRUE(rig.AllNodesFinite());
}

// The ray starts where the camera casts it, on the near plane under the touch, and reaches
// 100 units from there: a picking plane across it just within that moves the held object to
// the hit, one just beyond leaves it where it is.
TEST_F(StageTouchControllerTest, TheRayReachesAPickingPlaneOnlyWithinAHundredUnits) {
  Open(900);
  rig.Scene().Destroy(&stage->GetObject().Node().Find("PickingPlane")->Object());
  const Vec2 touch = StageRig::ScreenOf({-2.5f, 7, kStageZ});  // on no handle
  const platform::Ray ray = StageRig::Camera()->ScreenPointToRay({touch.x, touch.y, 0});
  constexpr float kReach = TouchController_WithStage::kMaxRayDistance, kThickness = 0.01f;
  const struct {
    const char* name;
    float distance;  // along the ray from its start to the plane's near face
    bool moves;
  } cases[] = {{"just beyond", kReach + 0.05f, false}, {"just within", kReach - 0.05f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Vec3 face = ray.origin + ray.direction * c.distance;
    platform::SceneObject* plane = rig.Build(
        fmt::format(R"({{"name": "FarPlane", "layer": "PickingPlane", "position": [0, 0, {}],
                        "components": [{{"type": "BoxCollider", "Size": [1000, 1000, {}]}}]}})",
                    face.z + kThickness / 2, kThickness)
            .c_str());
    const Vec3 before = object->MainModelPosition();
    ASSERT_GT((Vec2(face.x, face.y) - Vec2(before.x, before.y)).Length(), 5) << "a move would show";
    Controller()->StartHandling(object);
    rig.Script().Down(0, touch).Wait(3).Up(0);
    rig.Play();
    Controller()->StopHandling();
    const Vec3 want = c.moves ? Vec3{face.x, face.y, before.z} : before;
    const Vec3 now = object->MainModelPosition();
    EXPECT_NEAR(now.x, want.x, 0.01f);
    EXPECT_NEAR(now.y, want.y, 0.01f);
    EXPECT_FLOAT_EQ(now.z, before.z);
    rig.Scene().Destroy(plane);
    rig.Frames(1);
  }
}

TEST_F(StageTouchControllerTest, WithoutATouchNothingMovesAndASecondStartReplacesTheFirst) {
  Open(901);
  BalancingObject* other = StageRig::Hud(stage, 1)->GetBalancingObject();
  const Vec3 a = object->MainModelPosition(), b = other->MainModelPosition();
  Controller()->StartHandling(object);
  rig.Frames(5);
  EXPECT_NEAR((object->MainModelPosition() - a).Length(), 0, 1e-4f) << "no touch at all";
  Controller()->StartHandling(other);
  EXPECT_EQ(Controller()->HandlingObject(), other);
  Vec2 somewhere = StageRig::ScreenOf({0, 7, kStageZ});
  rig.Script().Down(0, somewhere).Wait(3).Up(0);  // on no handle: only the held object moves
  rig.Play();
  EXPECT_NEAR((object->MainModelPosition() - a).Length(), 0, 1e-4f);
  EXPECT_NEAR(other->MainModelPosition().x, 0, 0.01f);
  EXPECT_NEAR(other->MainModelPosition().y, 7, 0.01f);
  EXPECT_FLOAT_EQ(other->MainModelPosition().z, b.z);
  Controller()->StopHandling();
}

TEST_F(StageTouchControllerTest, ASecondFingerNeitherTakesNorDropsTheHold) {
  Open(901);
  BObjHUD* second = StageRig::Hud(stage, 1);
  BalancingObject* other = second->GetBalancingObject();
  const Vec3 otherAt = other->MainModelPosition();
  Vec2 mine = StageRig::CentreOf(hud->Center());
  rig.Script().Down(0, mine).Wait(2);
  rig.Play();
  ASSERT_EQ(Controller()->HandlingObject(), object);
  ASSERT_TRUE(StageRig::Shows(&hud->RotationZ()->GetObject()));
  // Finger 1 presses the other HUD's centre and lets go; finger 0 is still down.
  rig.Script().Down(1, StageRig::CentreOf(second->Center())).Wait(3).Up(1);
  rig.Play();
  EXPECT_EQ(Controller()->HandlingObject(), object);
  EXPECT_TRUE(StageRig::Shows(&hud->RotationZ()->GetObject())) << "the turn handle stays with the held object";
  EXPECT_FALSE(StageRig::Shows(&second->RotationZ()->GetObject()));
  EXPECT_NEAR((other->MainModelPosition() - otherAt).Length(), 0, 1e-4f);
  // The held object follows finger 0, the first touch.
  Vec2 to = mine + Vec2(40, 160);
  rig.Script().MoveTo(0, to).Wait(3);
  rig.Play();
  EXPECT_NEAR(object->MainModelPosition().y, StageRig::OnPlane(to).y, 0.01f);
  rig.Script().Up(0);
  rig.Play();
  EXPECT_EQ(Controller()->HandlingObject(), nullptr);
}

TEST_F(StageTouchControllerTest, WithTwoFingersDownTheObjectFollowsTheFirstTouch) {
  Open(900);
  Vec2 elsewhere = StageRig::ScreenOf({-2.5f, 7, kStageZ});
  rig.Script().Down(4, elsewhere).Wait(2).Down(5, StageRig::CentreOf(hud->Center())).Wait(3);
  rig.Play();
  ASSERT_EQ(Controller()->HandlingObject(), object);
  EXPECT_NEAR(object->MainModelPosition().x, -2.5f, 0.01f) << "the first touch is the finger on nothing";
  EXPECT_NEAR(object->MainModelPosition().y, 7, 0.01f);
  rig.Script().Up(5).Up(4);
  rig.Play();
}

TEST_F(StageTouchControllerTest, HidingTheHandlesAtTheFinishLetsGoOfTheHeldObject) {
  Open(900);
  Vec2 from = StageRig::CentreOf(hud->Center());
  rig.Script().Down(0, from).Wait(3);
  rig.Play();
  ASSERT_EQ(Controller()->HandlingObject(), object);
  stage->ShowFinish(nullptr);  // pressed with another finger
  EXPECT_EQ(Controller()->HandlingObject(), nullptr);
  float y = object->MainModelPosition().y;
  rig.Script().MoveTo(0, from + Vec2(0, 200)).Wait(20).Up(0);
  rig.Play();
  EXPECT_LT(object->MainModelPosition().y, y - 0.5f) << "it falls in its show instead of following the finger";
}

TEST_F(StageTouchControllerTest, ItsObjectIsMadeAgainOnceItIsGone) {
  Open(900);
  TouchController_WithStage* tc = Controller();
  ASSERT_NE(tc, nullptr);
  EXPECT_EQ(tc->PickingLayerMask(), 1 << platform::Layers::kPickingPlane);
  tc->StartHandling(object);
  rig.Scene().Destroy(rig.Scene().Find(TouchController_WithStage::kObjectName));
  rig.Frames(1);
  EXPECT_EQ(TouchController_WithStage::Current(rig.Scene()), nullptr);
  ASSERT_NE(Controller(), nullptr);
  EXPECT_NE(rig.Scene().Find(TouchController_WithStage::kObjectName), nullptr);
  EXPECT_EQ(Controller()->HandlingObject(), nullptr) << "a new controller holds nothing";
  // It steps: a press moves the object again.
  Vec2 from = StageRig::CentreOf(hud->Center());
  rig.Script().Down(0, from).Wait(2).MoveTo(0, from + Vec2(0, 80)).Wait(2).Up(0);
  rig.Play();
  EXPECT_NEAR(object->MainModelPosition().y, StageRig::OnPlane(from + Vec2(0, 80)).y, 0.01f);
}

// Each scene has a controller of its own, with its object in that scene: one made for
// another scene holds nothing and leaves this scene's hold alone.
TEST_F(StageTouchControllerTest, EachSceneHasAControllerOfItsOwn) {
  Open(900);
  rig.Script().Down(0, StageRig::CentreOf(hud->Center())).Wait(2);
  rig.Play();
  ASSERT_EQ(Controller()->HandlingObject(), object);
  {
    platform::Scene other(rig.engine, "Other");
    EXPECT_EQ(TouchController_WithStage::Current(other), nullptr) << "none before its first use";
    TouchController_WithStage* there = TouchController_WithStage::Of(other);
    ASSERT_NE(there, nullptr);
    EXPECT_NE(there, Controller());
    EXPECT_EQ(TouchController_WithStage::Current(other), there);
    EXPECT_NE(other.Find(TouchController_WithStage::kObjectName), nullptr);
    EXPECT_EQ(there->HandlingObject(), nullptr);
    there->StopHandling();
  }
  EXPECT_EQ(Controller()->HandlingObject(), object) << "the other scene's controller let go of nothing here";
  EXPECT_EQ(rig.log.Errors(), std::vector<std::string>{});
  rig.Script().Up(0);
  rig.Play();
}

}  // namespace
