// The object HUD through UI pointer events: it sits on its object on screen and turns with
// it; its turn handle turns the object towards the finger (screen up 0, right -90, left
// 90, down 180), stays where the drag put it until released, reads the canvas scale anew
// while the follow keeps the one of Init; its handles are a finger wide on any display;
// one whose object is gone does nothing.
#include "tests/game/stage/StageTestSupport.h"

using namespace stagetest;

namespace {

// How far apart two angles in degrees are, along the shorter way round.
float AngleGap(float a, float b) { return std::fabs(std::fmod(a - b + 540.0f, 360.0f) - 180.0f); }

class BObjHUDTest : public StageHudTest {
 protected:
  // The HUD's origin on screen (its rectangle has no size).
  Vec2 Origin() const { return hud->SelfRtf()->OnScreen().Center(); }
  // Shows the turn handle by a tap on the centre.
  void ShowTurnHandle() {
    rig.TapCentre(hud);
    ASSERT_TRUE(StageRig::Shows(&hud->RotationZ()->GetObject()));
  }
  // Presses the turn handle, drags it to `to` and lets go.
  void Turn(Vec2 to, bool release = true) {
    rig.Script().Down(0, StageRig::CentreOf(hud->RotationZ())).Wait(1).MoveTo(0, to).Wait(1);
    if (release) rig.Script().Up(0);
    rig.Play();
  }
};

TEST_F(BObjHUDTest, EachHudSitsOnItsObjectAndTurnsWithIt) {
  Open(901);
  ASSERT_EQ(stage->HUDs().size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    BObjHUD* h = StageRig::Hud(stage, i);
    SCOPED_TRACE(i);
    ASSERT_EQ(h->GetBalancingObject(), stage->BalancingObjects()[i].Get());
    EXPECT_FLOAT_EQ(h->CanvasScale(), 1);
    Vec2 s = StageRig::ScreenOf(h->GetBalancingObject()->MainModelPosition());
    EXPECT_NEAR(h->SelfRtf()->AnchoredPosition.x, s.x, 1e-3f);
    EXPECT_NEAR(h->SelfRtf()->AnchoredPosition.y, s.y, 1e-3f);
    EXPECT_NEAR((StageRig::CentreOf(h->Center()) - s).Length(), 0, 0.01f) << "the centre handle is on the object";
    EXPECT_FALSE(StageRig::Shows(&h->RotationZ()->GetObject()));
    EXPECT_FALSE(StageRig::Shows(h->Line()));
  }
  object->SetMainModelRotationZ(30);
  object->SetMainModelPosition(object->MainModelPosition() + Vec3(0.5f, 1, 0));
  rig.Frames(2);
  EXPECT_NEAR(hud->Node().EulerAngles().z, 30, 1e-3f);
  Vec2 s = StageRig::ScreenOf(object->MainModelPosition());
  EXPECT_NEAR((Origin() - s).Length(), 0, 0.01f);
}

TEST_F(BObjHUDTest, TheTurnHandleTurnsTheObjectTowardsTheFinger) {
  Open(900);
  ShowTurnHandle();
  const struct {
    const char* name;
    Vec2 direction;
    float angle;  // counter-clockwise from screen up
  } cases[] = {{"above", {0, 1}, 0}, {"right", {1, 0}, -90}, {"left", {-1, 0}, 90}, {"below", {0, -1}, 180},
               {"up and right", {1, 1}, -45}, {"below left", {-1, -1}, 135}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Vec2 origin = Origin();
    Turn(origin + c.direction * 180);
    EXPECT_NEAR(AngleGap(object->MainModelRotationZ(), c.angle), 0, 1e-3f) << object->MainModelRotationZ();
    EXPECT_NEAR(AngleGap(hud->Node().EulerAngles().z, c.angle), 0, 1e-3f);
    // The handle now stands where the finger went, on the HUD's line.
    Vec2 handle = StageRig::CentreOf(hud->RotationZ()) - Origin();
    EXPECT_NEAR(handle.x / handle.Length(), c.direction.x / c.direction.Length(), 1e-3f);
    EXPECT_NEAR(handle.y / handle.Length(), c.direction.y / c.direction.Length(), 1e-3f);
    EXPECT_EQ(hud->DownHandle(), nullptr);
  }
  EXPECT_TRUE(rig.log.Errors().empty());
}

TEST_F(BObjHUDTest, ADragThroughTheCentreTurnsToZeroAndNothingBecomesNaN) {
  Open(900);
  ShowTurnHandle();
  Turn(Origin() + Vec2(-100, 0));  // 90
  Vec2 origin = Origin();
  rig.Script().Down(0, StageRig::CentreOf(hud->RotationZ())).Wait(1);
  for (int i = 0; i <= 20; ++i) rig.Script().MoveTo(0, origin + Vec2(-100 + 10.0f * i, 0.002f * (10 - i))).Wait(1);
  rig.Script().MoveTo(0, origin).Wait(1);
  rig.Play();
  EXPECT_NEAR(AngleGap(object->MainModelRotationZ(), 0), 0, 1e-3f) << "exactly on the origin: 0";
  rig.Script().Up(0);
  rig.Play();
  EXPECT_TRUE(rig.AllNodesFinite());
}

TEST_F(BObjHUDTest, WhileTheTurnHandleIsHeldTheHudStaysWhereTheDragPutIt) {
  Open(900);
  ShowTurnHandle();
  Vec2 origin = Origin();
  Turn(origin + Vec2(120, 120), /*release=*/false);
  ASSERT_EQ(hud->DownHandle(), hud->RotationZ());
  Vec2 held = hud->SelfRtf()->AnchoredPosition;
  object->SetMainModelPosition(object->MainModelPosition() + Vec3(1.5f, 0.5f, 0));  // moved by anything else
  rig.Frames(3);
  EXPECT_EQ(hud->SelfRtf()->AnchoredPosition, held);
  EXPECT_NEAR(hud->Node().EulerAngles().z, 315, 1e-3f);
  rig.Script().Up(0);
  rig.Play();
  Vec2 s = StageRig::ScreenOf(object->MainModelPosition());
  EXPECT_NEAR((Origin() - s).Length(), 0, 0.01f) << "following again after the release";
  EXPECT_NEAR(hud->Node().EulerAngles().z, 315, 1e-3f) << "at the angle the drag set";
}

TEST_F(BObjHUDTest, ACanvasScaleChangeTurnsAtOnceButMovesTheHudOnlyAfterANewInit) {
  Open(900);
  ShowTurnHandle();
  rig.engine.GetScreen().SetSize(1440, 2560);  // the next layout pass makes the canvas scale 2
  rig.Frames(2);
  EXPECT_FLOAT_EQ(hud->CanvasScale(), 1) << "taken at Init";
  Vec2 s = StageRig::ScreenOf(object->MainModelPosition());
  EXPECT_NEAR(hud->SelfRtf()->AnchoredPosition.x, s.x, 1e-3f) << "followed with the old scale";
  // The turn reads the scale anew: a finger to the right of where the HUD is drawn is -90.
  Vec2 drawn = hud->SelfRtf()->AnchoredPosition * 2;
  rig.Script().Down(0, StageRig::CentreOf(hud->RotationZ())).Wait(1).MoveTo(0, drawn + Vec2(300, 0)).Wait(1).Up(0);
  rig.Play();
  EXPECT_NEAR(AngleGap(object->MainModelRotationZ(), -90), 0, 1e-3f);
  hud->Init(object, nullptr);
  rig.Frames(2);
  EXPECT_FLOAT_EQ(hud->CanvasScale(), 2);
  EXPECT_NEAR(hud->SelfRtf()->AnchoredPosition.x, StageRig::ScreenOf(object->MainModelPosition()).x / 2, 1e-3f);
}

TEST(BObjHUDTargets, EveryHandleIsAFingerWideOnTheDisplayItIsShownOn) {
  const struct {
    const char* name;
    platform::Vec2 screen;
    float dpi;      // 0: the display does not tell
    float minimum;  // pixels
  } cases[] = {
      {"no density told", {720, 1280}, 0, 48},
      {"a 320 dpi phone", {720, 1280}, 320, 9 / 25.4f * 320},
      {"a 480 dpi phone drawn 1:1", {720, 1280}, 480, 9 / 25.4f * 480},
      {"a 560 dpi phone at canvas scale 2", {1440, 2560}, 560, 9 / 25.4f * 560},
      {"a 96 dpi desktop", {1280, 720}, 96, 9 / 25.4f * 96},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StageRig rig;
    platform::Screen& screen = rig.engine.GetScreen();
    screen.SetSize(static_cast<int>(c.screen.x), static_cast<int>(c.screen.y));
    screen.SetDpi(c.dpi);
    EXPECT_NEAR(BObjHUD::MinTouchTargetPixels(screen), c.minimum, 1e-3f);
    rig.Frames(1);
    BalancingStage* stage = rig.Ready(900);
    ASSERT_NE(stage, nullptr);
    BObjHUD* hud = StageRig::Hud(stage, 0);
    rig.TapCentre(hud);
    auto rect = [](BObjHUDHandle* h) { return h->GetComponent<platform::UiRect>()->OnScreen(); };
    for (BObjHUDHandle* h : {hud->Center(), hud->RotationZ()}) {
      Vec2 size = rect(h).Size();
      EXPECT_GE(std::min(size.x, size.y), c.minimum - 0.01f) << h->GetObject().Name();
    }
    // and apart, so that each can be pressed on its own
    float apart = (rect(hud->RotationZ()).Center() - rect(hud->Center()).Center()).Length();
    EXPECT_GE(apart + 0.01f, (rect(hud->RotationZ()).Size().x + rect(hud->Center()).Size().x) / 2);
    // A press in the middle of each reaches it.
    rig.Script().Down(0, rect(hud->RotationZ()).Center()).Wait(1);
    rig.Play();
    EXPECT_EQ(hud->DownHandle(), hud->RotationZ());
    rig.Script().Up(0);
    rig.Play();
  }
}

TEST_F(BObjHUDTest, AHudWhoseObjectIsGoneDoesNothing) {
  Open(900);
  Vec2 at = hud->SelfRtf()->AnchoredPosition;
  rig.Destroy(stage);  // Exit during play: the HUD stays shown
  ASSERT_EQ(hud->GetBalancingObject(), nullptr);
  ASSERT_TRUE(StageRig::Shows(&hud->GetObject()));
  rig.Frames(3);
  EXPECT_EQ(hud->SelfRtf()->AnchoredPosition, at);
  rig.TapCentre(hud);
  EXPECT_EQ(TouchController_WithStage::Of(rig.Scene())->HandlingObject(), nullptr);
  // The next stage hides it and binds it to its own object.
  BalancingStage* next = rig.Load(900);
  rig.Frames(1);
  rig.Prepare(next);
  EXPECT_FALSE(StageRig::Shows(&hud->GetObject()));
  EXPECT_EQ(StageRig::Hud(next, 0), hud);
  EXPECT_TRUE(rig.log.Errors().empty());
}

}  // namespace
