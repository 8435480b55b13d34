#pragma once
// The desktop's ways to move the piece a player works on, beside the handles: the mouse
// wheel and a right-button drag turn it, Q and E turn it a step, the arrows nudge it. The
// piece is the one whose handles were touched last (the held one while a handle is held):
// a stage piece's HUD in stage play, a puzzle piece's handles in puzzle mode; each control
// goes through them as the handles do (BObjHUD and StuffUI: TurnBy, NudgeBy). Keys reach it
// only when nothing on the screen took them (FrameServices::UnclaimedKeys).
#include <vector>

#include "platform/input/Keys.h"
#include "platform/resources/Fields.h"
#include "platform/scene/Component.h"

class BObjHUD;
class StuffUI;

class DesktopControls : public platform::Component {
 public:
  static constexpr float kKeyTurnDegrees = 5;
  static constexpr float kNudgeUnits = 0.05f;

  static void Describe(platform::Fields<DesktopControls>&) {}

  void Update() override;

 private:
  BObjHUD* StageTarget() const;
  StuffUI* PuzzleTarget() const;
  template <typename Target>
  static void Apply(Target& target, float turn, const std::vector<platform::Key>* keys);
};
