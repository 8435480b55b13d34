// A piece's handle group, driven through scripted touches on a headless in-game scene:
// where it lays its handles out (canvas scale, marker weight), which turning handles
// show, the Z turn that points the piece at the pointer, the Y turn by half a degree per
// pixel, how the align rectangle follows the piece, and the colour a handle shows while
// pressed and after release.
#include <cmath>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "platform/core/Screen.h"
#include "platform/resources/FieldTraits.h"
#include "puzzle/TouchController.h"
#include "tests/game/puzzle/PuzzleTestSupport.h"

namespace platform {
// Readable colours in failure messages.
static void PrintTo(const Color& c, std::ostream* os) { *os << fmt::format("({}, {}, {}, {})", c.r, c.g, c.b, c.a); }
}  // namespace platform

using namespace puzzletest;
using platform::Vec2;

namespace {

// Enters a game with two pieces, Heavy with weight 1.5 and no Y turn, and Turner with a Y turn,
// then queues touches with Script() and runs them with Play(). A finger left down stays down
// between Play() calls, so a test can look at the handles in the middle of a drag and then carry
// on. A group's turning handles are hidden until one of its handles is pressed, so most drags
// begin with Press. Expected positions come from projecting the piece's markers to the screen;
// canvas units equal pixels at scale 1 and are half as many in the scale fixture.
std::vector<json> TwoPieces() {
  return {PuzzleJson(1,
                     {{.name = "Heavy", .position = {-0.6f, 0.3f, 0}, .weight = 1.5f},
                      {.name = "Turner", .position = {0.6f, 0.3f, 0}}},
                     {{}, {.useY = true}})};
}

// The pressed and released colours the shipped handle group gives its handle of `type`.
struct HandleColours {
  platform::Color pressed, released;
};
// Reads the colours from the shipped JSON, so the test follows when they are changed there. It
// searches the whole tree of objects for a UI_StuffHandle of the given type.
HandleColours AuthoredColours(const std::string& type) {
  std::ifstream in(gametest::kContent / "UI/StuffUI.json");
  json root = json::parse(in);
  HandleColours out;
  bool found = false;
  // A std::function rather than auto, because the lambda has to call itself by name.
  std::function<void(const json&)> walk = [&](const json& o) {
    // The empty array as default lets the walk pass over objects that have no components; the
    // children below are treated the same way.
    for (const json& c : o.value("components", json::array()))
      if (c.value("type", "") == "UI_StuffHandle" && c.value("_handleType", "") == type)
        found = platform::ParseColorText(c.value("_colorSelected", ""), out.pressed) &&
                platform::ParseColorText(c.value("_colorUnselect", ""), out.released);
    for (const json& child : o.value("children", json::array())) walk(child);
  };
  walk(root);
  // EXPECT and not ASSERT, since ASSERT returns without a value and does not compile in a function
  // that returns one.
  EXPECT_TRUE(found) << "no colours for the " << type << " handle";
  return out;
}

class StuffUITest : public ::testing::Test {
 protected:
  void SetUp() override {
    game = std::make_unique<PuzzleGame>(content.Root());
    // The size is set before puzzle mode is entered, so the groups are laid out for it from the
    // start.
    game->game.engine.GetScreen().SetSize(screenWidth, screenHeight);
    ASSERT_TRUE(game->EnterPuzzleMode());
    ASSERT_TRUE(game->WaitArranging());
    ASSERT_NE(game->Group(1), nullptr);
  }
  void TearDown() override {
    game.reset();
  }
  static Stuff* PieceOf(StuffUI* g) { return g->HandleTranslate()->GetStuff(); }
  static bool Shown(UI_StuffHandle* h) { return h->GetObject().ActiveSelf(); }
  Vec2 CentreOnScreen(StuffUI* g) { return PuzzleGame::ScreenOf(PieceOf(g)->CenterPointPosition()); }
  // Press a handle; the group's turning handles show once one of its handles is pressed.
  void Press(UI_StuffHandle* h) {
    // The centre is taken when Press is called, so the handle must already be where it will be
    // touched. The tap lets go again, and the turning handles stay shown after it.
    game->Script().Tap(PuzzleGame::CentreOf(h));
    game->Play();
  }

  PuzzleContent content{TwoPieces()};
  std::unique_ptr<PuzzleGame> game;
  // SetUp reads these, so a derived fixture has to change them before it calls the base SetUp.
  int screenWidth = platform::Screen::kHeadlessWidth, screenHeight = platform::Screen::kHeadlessHeight;
};

TEST_F(StuffUITest, TurningHandlesShowOnTheGroupPressedLast) {
  StuffUI* a = game->Group(0);
  StuffUI* b = game->Group(1);
  for (StuffUI* g : {a, b}) {
    EXPECT_FALSE(Shown(g->HandleRotationZ()));
    EXPECT_FALSE(Shown(g->HandleRotationY()));
  }
  Press(a->HandleTranslate());
  EXPECT_TRUE(Shown(a->HandleRotationZ()));
  EXPECT_FALSE(Shown(a->HandleRotationY())) << "A does not use its Y angle";
  // Pressing B has to hide A's turning handle as well as show its own: only the last touched group
  // shows them.
  Press(b->HandleTranslate());
  EXPECT_FALSE(Shown(a->HandleRotationZ()));
  EXPECT_TRUE(Shown(b->HandleRotationZ()));
  EXPECT_TRUE(Shown(b->HandleRotationY()));
  EXPECT_EQ(game->Machine()->LastTouchedStuffUI(), b);
}

TEST_F(StuffUITest, HandlesSitAtTheMarkersStretchedByTheWeight) {
  for (int i : {0, 1}) {
    StuffUI* g = game->Group(i);
    Stuff* s = PieceOf(g);
    Vec2 c = CentreOnScreen(g);
    float markerPixels = (PuzzleGame::ScreenOf(s->RotationZPointPosition()) - c).Length();
    // The weight stretches the distance from the centre: with Heavy's 1.5, a marker 100 pixels
    // away puts its handle 150 units out.
    EXPECT_NEAR(g->HandleRotationZ()->AnchoredPosition().Length(), markerPixels * s->WeightForPointPosition(), 0.05f);
    EXPECT_NEAR(g->Align()->AnchoredPosition.x, c.x, 0.01f);
    EXPECT_NEAR(g->Align()->AnchoredPosition.y, c.y, 0.01f);
    // The move handle stays at the origin of the align rectangle, which itself sits on the piece's
    // centre.
    EXPECT_EQ(g->HandleTranslate()->AnchoredPosition(), Vec2(0, 0));
  }
  // Makes sure the authored weight reached the piece; at a weight of 1 the stretch could be
  // missing and the loop above would still pass.
  EXPECT_FLOAT_EQ(PieceOf(game->Group(0))->WeightForPointPosition(), 1.5f);
}

TEST_F(StuffUITest, ZHandleDraggedStraightLeftTurnsThePieceToPlusNinety) {
  StuffUI* g = game->Group(0);
  Press(g->HandleTranslate());
  Vec2 c = PuzzleGame::CentreOf(g->HandleTranslate());
  Vec2 from = PuzzleGame::CentreOf(g->HandleRotationZ());
  // The piece's own up follows the pointer, so its angle is the pointer's direction less 90°: left
  // is 180 - 90 = 90, right is 0 - 90 = -90, below is 270 - 90 = 180. The finger stays down for
  // the checks and the moves that follow.
  game->Script().Down(0, from).Wait(1).MoveTo(0, {c.x - 150, c.y}).Wait(1);
  game->Play();
  EXPECT_NEAR(PieceOf(g)->ZAngle(), 90, 0.01f);
  EXPECT_NEAR(g->Align()->Node().EulerAngles().z, 90, 0.01f);
  EXPECT_EQ(TouchController::Of(game->game.Scene())->HandleType(), EStuffHandleType::RotationZ);
  // Straight right is -90, straight below 180.
  game->Script().MoveTo(0, {c.x + 150, c.y}).Wait(1);
  game->Play();
  // Angles are read back from 0 to 360, so -90 appears as 270.
  EXPECT_NEAR(PieceOf(g)->ZAngle(), 270, 0.01f);
  game->Script().MoveTo(0, {c.x, c.y - 150}).Wait(1).Up(0);
  game->Play();
  EXPECT_NEAR(PieceOf(g)->ZAngle(), 180, 0.01f);
}

TEST_F(StuffUITest, YHandleTurnsHalfADegreePerPixelAlongItsDirection) {
  StuffUI* g = game->Group(1);
  Press(g->HandleTranslate());
  Stuff* s = PieceOf(g);
  Vec2 c = PuzzleGame::CentreOf(g->HandleTranslate());
  Vec2 h = PuzzleGame::CentreOf(g->HandleRotationY());
  // The unit vector from the centre to the handle. Moving 10 pixels along it turns the piece by 10
  // × 0.5 = 5°.
  Vec2 u = (h - c) / (h - c).Length();
  float start = s->YAngle();
  game->Script().Down(0, h).Wait(1).MoveTo(0, h + u * 10).Wait(1);
  game->Play();
  EXPECT_NEAR(s->YAngle() - start, 5, 1e-3f);
  // The turn comes from the distance moved since the last position, so a finger held still must
  // add nothing however many frames pass.
  game->Script().MoveTo(0, h + u * 10).Wait(1);
  game->Play();
  EXPECT_NEAR(s->YAngle() - start, 5, 1e-3f) << "a drag to the same point turns nothing";
  game->Script().MoveTo(0, h).Wait(1).Up(0);
  game->Play();
  EXPECT_NEAR(s->YAngle() - start, 0, 1e-3f) << "10 pixels back turn it -5";
}

TEST_F(StuffUITest, YHandleSlidesWithTheFingerOverItsArcAndGoesHomeWhenLetGo) {
  StuffUI* a = game->Group(0);
  StuffUI* g = game->Group(1);
  ASSERT_NE(g->DepthArc(), nullptr) << "the shipped group has no arc";
  Press(a->HandleTranslate());
  EXPECT_FALSE(a->DepthArc()->GetObject().ActiveSelf()) << "A does not use its Y angle";
  Press(g->HandleTranslate());
  EXPECT_TRUE(g->DepthArc()->GetObject().ActiveSelf()) << "the arc shows with the Y handle";
  EXPECT_FALSE(a->DepthArc()->GetObject().ActiveSelf());
  const Vec2 home = g->HandleRotationY()->AnchoredPosition();
  EXPECT_EQ(home, g->RotationYHome());
  // The arc lies along the handle's direction and reaches it on both sides.
  const Vec2 dir = home / home.Length();
  // atan2 gives -180 to 180 while the node reports 0 to 360, so a direction of -30° has to be
  // compared as 330°.
  EXPECT_NEAR(g->DepthArc()->Node().EulerAngles().z,
              std::fmod(std::atan2(dir.y, dir.x) * 57.29578f + 360.0f, 360.0f), 0.05f);
  EXPECT_GE(g->DepthArc()->Size.x, 2 * home.Length());
  const Vec2 c = PuzzleGame::CentreOf(g->HandleTranslate());
  // Measured once for all the steps, which works because the handle is back home after each
  // release.
  const Vec2 h = PuzzleGame::CentreOf(g->HandleRotationY());
  const Vec2 u = (h - c) / (h - c).Length();
  struct Step {
    float along;     // pixels from the press along the handle's direction
    float expected;  // the handle's travel from home, canvas units (scale 1 here)
  };
  const float reach = home.Length();
  // Small drags move the handle one to one, long ones are held at a limit. With home 100 units
  // from the centre, a drag of 300 outward stops at +100, and one of 300 inward stops at -75, a
  // quarter of the way short of the centre.
  for (Step step : {Step{20, 20}, Step{-15, -15}, Step{reach * 3, reach}, Step{-reach * 3, -0.75f * reach}}) {
    game->Script().Down(0, h).Wait(1).MoveTo(0, h + u * step.along).Wait(1);
    game->Play();
    // Read while the finger is still down, as letting go sends the handle home.
    const Vec2 at = g->HandleRotationY()->AnchoredPosition();
    EXPECT_NEAR(Vec2::Distance(at, home + dir * step.expected), 0, 0.05f) << "dragged " << step.along;
    game->Script().Up(0);
    game->Play();
    EXPECT_EQ(g->HandleRotationY()->AnchoredPosition(), home) << "let go after " << step.along;
  }
}

TEST_F(StuffUITest, AlignFollowsTheCentreWhileMovedAndTheTurnWhenLetGo) {
  StuffUI* g = game->Group(0);
  Stuff* s = PieceOf(g);
  Vec2 from = PuzzleGame::CentreOf(g->HandleTranslate());
  game->Script().Down(0, from).Wait(2).MoveTo(0, from + Vec2(-40, 120)).Wait(3);
  game->Play();
  Vec2 c = CentreOnScreen(g);
  // The piece's centre moves across the screen by as much as the finger did, 40 left and 120 up.
  // The align rectangle is then held to the centre itself, with a tighter tolerance.
  EXPECT_NEAR(c.x, from.x - 40, 0.5f);
  EXPECT_NEAR(c.y, from.y + 120, 0.5f);
  EXPECT_NEAR(g->Align()->AnchoredPosition.x, c.x, 0.01f);
  EXPECT_NEAR(g->Align()->AnchoredPosition.y, c.y, 0.01f);
  game->Script().Up(0);
  game->Play();
  s->RotationZ(33);  // turned by anything else: the group follows in the next fixed step
  // Gives the fixed step time to run, as the group does not take over the new angle inside
  // RotationZ itself.
  game->Frames(2);
  EXPECT_NEAR(g->Align()->Node().EulerAngles().z, 33, 0.01f);
}

TEST_F(StuffUITest, APressedHandleShowsItsPressedColourUntilReleased) {
  StuffUI* g = game->Group(1);
  Press(g->HandleTranslate());  // the turning handles show
  const struct {
    UI_StuffHandle* handle;
    const char* type;
  } cases[] = {{g->HandleTranslate(), "Translate"},
               {g->HandleRotationZ(), "RotationZ"},
               {g->HandleRotationY(), "RotationY"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const HandleColours colours = AuthoredColours(c.type);
    // With equal colours both checks below would pass even if the handle never changed.
    ASSERT_NE(colours.pressed, colours.released);
    platform::UiImage* picture = c.handle->IMG_Handle.Get();
    ASSERT_NE(picture, nullptr);
    game->Script().Down(0, PuzzleGame::CentreOf(c.handle)).Wait(2);
    game->Play();
    EXPECT_TRUE(c.handle->IsPointerDown());
    EXPECT_EQ(picture->Tint, colours.pressed);
    // Let go before the next case, so each handle starts with no finger on the screen.
    game->Script().Up(0);
    game->Play();
    EXPECT_FALSE(c.handle->IsPointerDown());
    EXPECT_EQ(picture->Tint, colours.released);
  }
}

TEST_F(StuffUITest, EveryHandleIsAFingerWide) {
  // 9 mm on a 720×1280 phone of 320 dpi, the densest screen the canvas is drawn 1:1 on.
  const float nineMillimetres = 9 / 25.4f * 320;
  StuffUI* g = game->Group(1);
  Press(g->HandleTranslate());
  for (UI_StuffHandle* h : {g->HandleTranslate(), g->HandleRotationZ(), g->HandleRotationY()}) {
    platform::Vec2 size = h->GetComponent<platform::UiRect>()->OnScreen().Size();
    // The shorter side is the one that counts, so a long, thin handle does not pass.
    EXPECT_GE(std::min(size.x, size.y), nineMillimetres) << h->GetObject().Name();
  }
  // and apart from each other, so each can be pressed on its own
  auto rect = [](UI_StuffHandle* h) { return h->GetComponent<platform::UiRect>()->OnScreen(); };
  // Half of each width added together is the least distance at which two handles side by side do
  // not overlap: two of 120 need their centres 120 apart.
  EXPECT_GE((rect(g->HandleRotationZ()).Center() - rect(g->HandleTranslate()).Center()).Length(),
            (rect(g->HandleRotationZ()).Size().x + rect(g->HandleTranslate()).Size().x) / 2);
}

class StuffUIScaleTest : public StuffUITest {
 protected:
  void SetUp() override {
    // Canvas scale 2 on the 720×1280 reference.
    screenWidth = 1440;
    screenHeight = 2560;
    // Called last, because the base reads the two sizes to set the screen before it enters puzzle
    // mode.
    StuffUITest::SetUp();
  }
};

TEST_F(StuffUIScaleTest, ACanvasScaleOfTwoHalvesTheAnchoredPositions) {
  for (int i : {0, 1}) {
    StuffUI* g = game->Group(i);
    Stuff* s = PieceOf(g);
    Vec2 c = CentreOnScreen(g);
    // Anchored positions are in canvas units, so at scale 2 a centre at pixel 720 belongs at 360.
    EXPECT_NEAR(g->Align()->AnchoredPosition.x, c.x / 2, 0.01f);
    EXPECT_NEAR(g->Align()->AnchoredPosition.y, c.y / 2, 0.01f);
    float markerPixels = (PuzzleGame::ScreenOf(s->RotationZPointPosition()) - c).Length();
    // The scale divides and the weight multiplies: a marker 200 pixels away with weight 1.5 gives
    // 200 / 2 × 1.5 = 150 units.
    EXPECT_NEAR(g->HandleRotationZ()->AnchoredPosition().Length(), markerPixels / 2 * s->WeightForPointPosition(),
                0.05f);
  }
  // The Z turn still points the piece at the pointer.
  StuffUI* g = game->Group(1);
  Press(g->HandleTranslate());
  Vec2 c = PuzzleGame::CentreOf(g->HandleTranslate());
  // 300 pixels here are the same 150 canvas units as in the test at scale 1. Only the direction
  // from the centre decides the angle, so the result is again 90.
  game->Script().Down(0, PuzzleGame::CentreOf(g->HandleRotationZ())).Wait(1).MoveTo(0, {c.x - 300, c.y}).Wait(1).Up(0);
  game->Play();
  EXPECT_NEAR(PieceOf(g)->ZAngle(), 90, 0.01f);
}

}  // namespace
