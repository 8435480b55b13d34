/*
 * Turns desktop input into moves of one piece. Each frame Update gathers the turn amount and the
 * unclaimed keys, returns early when there are neither, and picks a target: the stage HUD if there
 * is one, otherwise the puzzle piece's handles. Apply is a template, so both target types need
 * TurnBy and NudgeBy.
 */
#include "scene/DesktopControls.h"

#include "input/BObjHUD.h"
#include "platform/app/FrameServices.h"
#include "platform/input/Input.h"
#include "puzzle/StateMachine_Ingame.h"
#include "puzzle/StuffUI.h"
#include "scene/IngameSceneMain.h"
#include "stage/BalancingStage.h"

POISE_COMPONENT(DesktopControls);

BObjHUD* DesktopControls::StageTarget() const {
  BalancingStage* stage = GetScene().FindComponent<BalancingStage>();
  BObjHUD* hud = stage ? stage->LastTouchedHud() : nullptr;
  // A HUD that is not shown (the finish, a show) is not the player's to move.
  return hud && hud->GetObject().ActiveInHierarchy() && hud->GetBalancingObject() ? hud : nullptr;
}

StuffUI* DesktopControls::PuzzleTarget() const {
  auto* main = GetComponent<IngameSceneMain>();
  if (!main || main->CurrentState() != EIngameSceneState::Ingame) return nullptr;
  // The unchecked cast relies on IngameSceneMain registering a StateMachine_Ingame under this
  // state; another type there would be undefined behaviour.
  auto* machine = static_cast<IngameScene::StateMachine_Ingame*>(main->FindStateMachine(EIngameSceneState::Ingame));
  StuffUI* ui = machine ? machine->LastTouchedStuffUI() : nullptr;
  return ui && ui->GetObject().ActiveInHierarchy() ? ui : nullptr;
}

void DesktopControls::Update() {
  const float turn = platform::Input::Turn();
  platform::FrameServices* services = GetEngine().GetFrameServices();
  const bool keys = services && !services->UnclaimedKeys().empty();
  if (turn == 0 && !keys) return;
  // The list is read through services only when keys is true, which already implies that services
  // is not null.
  if (BObjHUD* hud = StageTarget()) Apply(*hud, turn, keys ? &services->UnclaimedKeys() : nullptr);
  else if (StuffUI* ui = PuzzleTarget()) Apply(*ui, turn, keys ? &services->UnclaimedKeys() : nullptr);
}

template <typename Target>
void DesktopControls::Apply(Target& target, float turn, const std::vector<platform::Key>* keys) {
  if (turn != 0) target.TurnBy(turn);
  if (!keys) return;
  // Keys add to the turn above and to each other: a turn of 3 with one TurnLeft calls TurnBy(3),
  // then TurnBy(5).
  for (platform::Key key : *keys) {
    switch (key) {
      case platform::Key::TurnLeft: target.TurnBy(kKeyTurnDegrees); break;
      case platform::Key::TurnRight: target.TurnBy(-kKeyTurnDegrees); break;
      case platform::Key::Left: target.NudgeBy({-kNudgeUnits, 0}); break;
      case platform::Key::Right: target.NudgeBy({kNudgeUnits, 0}); break;
      case platform::Key::Up: target.NudgeBy({0, kNudgeUnits}); break;
      case platform::Key::Down: target.NudgeBy({0, -kNudgeUnits}); break;
      default: break;
    }
  }
}
