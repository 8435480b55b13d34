// The desktop's controls of a piece in stage play, through the window's event path: SDL's
// wheel, right-button motion and key events pushed into the real window (SDL's offscreen
// driver, asked for by name) turn and nudge the piece whose HUD was touched last, as its
// handles would; nothing moves a piece before one is touched, nor while its HUD is hidden.
#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "input/BObjHUD.h"
#include "puzzle/Stuff.h"
#include "puzzle/StuffUI.h"
#include "scene/DesktopControls.h"
#include "objects/BalancingObject.h"
#include "platform/app/Window.h"
#include "platform/core/Screen.h"
#include "platform/math/Random.h"
#include "platform/render/EglContext.h"
#include "platform/ui/UiRect.h"
#include "stage/BalancingStage.h"
#include "tests/game/puzzle/PuzzleTestSupport.h"
#include "tests/game/stage/StageTestSupport.h"
#include "tests/support/OffscreenWindow.h"

using namespace puzzletest;
using namespace puzzletest::paths;

namespace {

class DesktopControlsTest : public testsupport::OffscreenWindowTest<> {
 protected:
  void SetUp() override { OpenWindow(); }
  void TearDown() override {
    game.reset();
    CloseWindow();
  }

  // Into stage play, until its pieces can be arranged.
  void Arrange() {
    window->PollEvents();
    content.Set("Settings/StageSettings", {{"_stageIds", std::vector<int>{901}}});
    game = std::make_unique<PuzzleGame>(content.Root());
    window->UpdateScreen(game->game.engine.GetScreen());
    platform::Random::Seed(20261224);
    ASSERT_TRUE(game->FramesUntil([this] { return game->Shows(kLobby) && !game->Shows(kLoading); }));
    game->Tap("UI/Lobby/BTN_TabToStart");
    ASSERT_TRUE(game->FramesUntil([this] { return game->Shows(kBottom); }, 60 * 20));
    stage = game->game.Scene().FindComponent<BalancingStage>();
    ASSERT_NE(stage, nullptr);
    ASSERT_FALSE(stage->BalancingObjects().empty());
    object = stage->BalancingObjects()[0].Get();
  }
  BObjHUD* HudOf(BalancingObject* o) {
    for (BObjHUD* h : game->game.Scene().FindComponents<BObjHUD>())
      if (h->GetBalancingObject() == o) return h;
    return nullptr;
  }
  // SDL events into the window's queue, handled at its next poll, then one frame.
  void Send(std::initializer_list<SDL_Event> events) {
    for (SDL_Event e : events) SDL_PushEvent(&e);
    window->PollEvents();
    game->Frames(1);
  }
  static SDL_Event Wheel(int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return e;
  }
  static SDL_Event RightDrag(int dx) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.state = SDL_BUTTON_RMASK;
    e.motion.xrel = dx;
    e.motion.x = 100 + dx;
    e.motion.y = 100;
    return e;
  }
  static SDL_Event Key(SDL_Keycode sym) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    return e;
  }
  // Signed difference of two angles, -180..180.
  static float Turned(float from, float to) { return std::remainder(to - from, 360.0f); }

  stagetest::StageContent content;
  std::unique_ptr<PuzzleGame> game;
  BalancingStage* stage = nullptr;
  BalancingObject* object = nullptr;
};

TEST_F(DesktopControlsTest, TheWheelRightDragQEAndArrowsMoveTheTouchedPieceAsItsHandlesWould) {
  Arrange();
  // Before a HUD is touched nothing is the player's to move.
  const float angle0 = object->MainModelRotationZ();
  const platform::Vec3 place0 = object->MainModelPosition();
  Send({Wheel(1), Key(SDLK_q), Key(SDLK_LEFT)});
  EXPECT_FLOAT_EQ(object->MainModelRotationZ(), angle0);
  EXPECT_EQ(object->MainModelPosition().x, place0.x);

  BObjHUD* hud = HudOf(object);
  ASSERT_NE(hud, nullptr);
  game->Script().Tap(hud->Center()->GetComponent<platform::UiRect>()->OnScreen().Center());
  game->Play();
  ASSERT_EQ(stage->LastTouchedHud(), hud);
  struct Step {
    const char* name;
    std::vector<SDL_Event> events;
    float turn;     // degrees counter-clockwise
    float dx, dy;   // stage units
  };
  const Step steps[] = {
      {"a wheel notch up", {Wheel(1)}, 10, 0, 0},
      {"two notches down", {Wheel(-2)}, -20, 0, 0},
      {"a right drag to the right", {RightDrag(30)}, -15, 0, 0},
      {"Q", {Key(SDLK_q)}, DesktopControls::kKeyTurnDegrees, 0, 0},
      {"E twice", {Key(SDLK_e), Key(SDLK_e)}, -2 * DesktopControls::kKeyTurnDegrees, 0, 0},
      {"the left arrow", {Key(SDLK_LEFT)}, 0, -DesktopControls::kNudgeUnits, 0},
      {"the up arrow", {Key(SDLK_UP)}, 0, 0, DesktopControls::kNudgeUnits},
      {"right and down", {Key(SDLK_RIGHT), Key(SDLK_DOWN)}, 0, DesktopControls::kNudgeUnits, -DesktopControls::kNudgeUnits},
      {"a left drag turns nothing", {[] {
         SDL_Event e = RightDrag(40);
         e.motion.state = 0;
         return e;
       }()}, 0, 0, 0},
  };
  for (const Step& s : steps) {
    const float angle = object->MainModelRotationZ();
    const platform::Vec3 at = object->MainModelPosition();
    for (SDL_Event e : s.events) SDL_PushEvent(&e);
    window->PollEvents();
    game->Frames(1);
    // The piece is a body among others: contacts may take back a little of a move.
    EXPECT_NEAR(Turned(angle, object->MainModelRotationZ()), s.turn, 0.1f) << s.name;
    EXPECT_NEAR(object->MainModelPosition().x - at.x, s.dx, 0.01f) << s.name;
    EXPECT_NEAR(object->MainModelPosition().y - at.y, s.dy, 0.01f) << s.name;
    // The HUD turns with the piece, as under its turn handle.
    EXPECT_NEAR(Turned(hud->Node().EulerAngles().z, object->MainModelRotationZ()), 0, 0.5f) << s.name;
  }
  // Finished, the HUDs go and the controls leave the pieces alone.
  game->Tap(kFinish);
  const float finished = object->MainModelRotationZ();
  Send({Wheel(3)});
  EXPECT_NEAR(Turned(finished, object->MainModelRotationZ()), 0, 0.5f);
}

TEST_F(DesktopControlsTest, InPuzzleModeTheTouchedPieceTurnsAndMovesToo) {
  window->PollEvents();
  game = std::make_unique<PuzzleGame>();
  window->UpdateScreen(game->game.engine.GetScreen());
  ASSERT_TRUE(game->EnterPuzzleMode());
  ASSERT_TRUE(game->WaitArranging());
  ASSERT_NE(game->Group(0), nullptr);
  game->Script().Tap(PuzzleGame::CentreOf(game->Group(0)->HandleTranslate()));
  game->Play();
  // Whichever piece's handle is on top there is the one touched.
  StuffUI* group = game->Machine()->LastTouchedStuffUI();
  ASSERT_NE(group, nullptr);
  ::Stuff* piece = group->HandleTranslate()->GetStuff();
  ASSERT_NE(piece, nullptr);
  const float angle = piece->ZAngle();
  Send({Wheel(2), Key(SDLK_q)});
  EXPECT_NEAR(Turned(angle, piece->ZAngle()), 20 + DesktopControls::kKeyTurnDegrees, 0.1f);
  EXPECT_NEAR(Turned(group->Align()->Node().EulerAngles().z, piece->ZAngle()), 0, 0.5f) << "the handles turn with it";
  const platform::Vec3 at = piece->Node().Position();
  Send({Key(SDLK_UP), Key(SDLK_UP)});
  // A body among others, as in stage play: contacts may add or take back a little.
  EXPECT_NEAR(piece->Node().Position().y - at.y, 2 * DesktopControls::kNudgeUnits, 0.02f);
  EXPECT_NEAR(piece->Node().Position().x, at.x, 0.02f);
}

}  // namespace
