#pragma once
// A keyboard focus among the buttons inside an element, for screens of many buttons (a map
// of tiles) that a desktop player walks with the arrows:
//
//   {"type": "UiFocusGroup", "Marker": "focusFrame"}
//
// The arrow keys move the focus of the topmost shown group to the nearest shown,
// interactable button inside it in that direction (within 45 degrees of it, ahead first,
// then least aside; none there, the focus stays); with no
// focus yet they focus the first such button. Enter and Space tap the focused button at its
// centre, through the same hit test and pointer dispatch as a finger, so a covered button
// is not pressed; with nothing focused they are left to the shortcuts (UiShortcut), as is
// Escape always. The marker, when given, is shown as the focused button's last child (its
// rectangle laid out inside the button), and hidden under the group when nothing is focused.
#include <vector>

#include "platform/input/Keys.h"
#include "platform/resources/Fields.h"
#include "platform/scene/Component.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiEvents.h"
#include "platform/ui/UiLayout.h"

namespace platform {

class UiFocusGroup : public Component {
 public:
  Ref<SceneObject> Marker;

  static void Describe(Fields<UiFocusGroup>& f) { f.Field("Marker", &UiFocusGroup::Marker); }

  UiButton* Focused() const { return _focused.Get(); }
  // Focuses `button` (a button inside the group), or nothing with null. Before a focused
  // button is destroyed, focus nothing (or another), so that the marker is not lost with it.
  void Focus(UiButton* button);

  // True when the key was the group's to take (see above).
  static bool Dispatch(const std::vector<UiElement>& order, UiEvents& events, Key key);

  void OnDisable() override;

 private:
  Ref<UiButton> _focused;
};

}  // namespace platform
