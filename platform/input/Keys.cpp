/*
 * Turns a Key into a fixed text name, a string literal the caller must not free.
 */
#include "platform/input/Keys.h"

namespace platform {

const char* KeyName(Key key) {
  switch (key) {
    case Key::Enter: return "Enter";
    case Key::Space: return "Space";
    case Key::Escape: return "Escape";
    case Key::Left: return "Left";
    case Key::Right: return "Right";
    case Key::Up: return "Up";
    case Key::Down: return "Down";
    case Key::Mute: return "Mute";
    case Key::TurnLeft: return "TurnLeft";
    case Key::TurnRight: return "TurnRight";
  }
  // Reached only by a value outside the enumerators.
  return "?";
}

}  // namespace platform
