#pragma once
// The desktop's ways to move the piece a player works on, beside the handles: the mouse
// wheel and a right-button drag turn it, Q and E turn it a step, the arrows nudge it. The
// piece is the one whose HUD was touched last (the held one while a handle is held), and
// each control goes through that HUD as its handles do (BObjHUD::TurnBy, NudgeBy). Keys
// reach it only when nothing on the screen took them (FrameServices::UnclaimedKeys).
#include "platform/resources/Fields.h"
#include "platform/scene/Component.h"

class BObjHUD;

class DesktopControls : public platform::Component {
 public:
  static constexpr float kKeyTurnDegrees = 5;
  static constexpr float kNudgeUnits = 0.05f;

  static void Describe(platform::Fields<DesktopControls>&) {}

  void Update() override;

 private:
  BObjHUD* Target() const;
};
