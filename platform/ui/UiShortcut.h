#pragma once
// Keys that stand in for a finger, authored on the UI in content rather than in code:
//
//   {"type": "UiShortcut", "Keys": ["Enter", "Space"]}                on a button
//   {"type": "UiShortcut", "Keys": ["Escape"], "Action": "Quit"}      on a screen
//
// A Press shortcut taps its element at the centre of its rectangle, through the same
// hit-test and pointer dispatch as a finger, so a button that is hidden, covered (by a
// loading cover, say) or not interactable is not pressed. A Quit shortcut asks the
// application to quit, as closing its window does, while its element shows and nothing
// outside it covers its centre. A key press acts once: among the shown shortcuts for that
// key, the one drawn on top that can act takes it.
#include <vector>

#include "platform/input/Keys.h"
#include "platform/resources/Fields.h"
#include "platform/scene/Component.h"
#include "platform/ui/UiEvents.h"
#include "platform/ui/UiLayout.h"

namespace platform {

inline const EnumNameList& EnumNames(Key) {
  static const EnumNameList names{{"Enter", 0}, {"Space", 1}, {"Escape", 2}, {"Left", 3},
                                  {"Right", 4}, {"Up", 5},    {"Down", 6}};
  return names;
}

enum class ShortcutAction { Press, Quit };
inline const EnumNameList& EnumNames(ShortcutAction) {
  static const EnumNameList names{{"Press", 0}, {"Quit", 1}};
  return names;
}

class UiShortcut : public Component {
 public:
  // The pointer a key's tap goes through, apart from every finger and the mouse.
  static constexpr int kPointerId = -2;

  std::vector<Key> Keys;
  ShortcutAction Action = ShortcutAction::Press;

  static void Describe(Fields<UiShortcut>& f) { f.Field("Keys", &UiShortcut::Keys).Field("Action", &UiShortcut::Action); }

  enum class Outcome { Nothing, Pressed, Quit };
  // Hands a key press to the shortcuts among the shown elements of `order` (the layout's
  // drawing order), topmost first; a tap goes through `events`.
  static Outcome Dispatch(const std::vector<UiElement>& order, UiEvents& events, Key key);
};

}  // namespace platform
