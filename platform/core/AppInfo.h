#pragma once
// Who the engine runs for. The engine knows no game: the game names itself at start-up,
// before the engine opens a window, writes a file or prints a message of its own. The name
// heads the engine's own messages ("<name>: cannot open a window ..."), titles the window
// and starts screenshot file names; until it is set the engine says "app".
#include <string>

namespace platform {

class AppInfo {
 public:
  static void SetName(std::string name);
  static const std::string& Name();
};

}  // namespace platform
