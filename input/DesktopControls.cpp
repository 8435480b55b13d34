/*
 * Polls input once a frame, finds the one HUD that may be moved, and applies the frame's turn and
 * then its keys to that same HUD.
 */
#include "input/DesktopControls.h"

#include "input/BObjHUD.h"
#include "platform/app/FrameServices.h"
#include "platform/input/Input.h"
#include "stage/BalancingStage.h"

POISE_COMPONENT(DesktopControls);

BObjHUD* DesktopControls::Target() const {
  BalancingStage* stage = GetScene().FindComponent<BalancingStage>();
  BObjHUD* hud = stage ? stage->LastTouchedHud() : nullptr;
  // A HUD that is not shown (the finish, a show) is not the player's to move.
  return hud && hud->GetObject().ActiveInHierarchy() && hud->GetBalancingObject() ? hud : nullptr;
}

void DesktopControls::Update() {
  const float turn = platform::Input::Turn();
  platform::FrameServices* services = platform::FrameServices::Current();
  // True only with a non-null services, which is what lets the key loop below use the pointer
  // unchecked.
  const bool keys = services && !services->UnclaimedKeys().empty();
  // Idle frames leave here, before Target searches the scene.
  if (turn == 0 && !keys) return;
  BObjHUD* hud = Target();
  if (!hud) return;
  if (turn != 0) hud->TurnBy(turn);
  if (!keys) return;
  for (platform::Key key : services->UnclaimedKeys()) {
    switch (key) {
      // Positive is counter-clockwise; TurnBy wraps the sum, so an object at 178 degrees goes to
      // 183, stored as -177.
      case platform::Key::TurnLeft: hud->TurnBy(kKeyTurnDegrees); break;
      case platform::Key::TurnRight: hud->TurnBy(-kKeyTurnDegrees); break;
      case platform::Key::Left: hud->NudgeBy({-kNudgeUnits, 0}); break;
      case platform::Key::Right: hud->NudgeBy({kNudgeUnits, 0}); break;
      case platform::Key::Up: hud->NudgeBy({0, kNudgeUnits}); break;
      case platform::Key::Down: hud->NudgeBy({0, -kNudgeUnits}); break;
      default: break;
    }
  }
}
