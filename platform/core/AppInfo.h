#pragma once
// Who the engine runs for. The engine knows no game: the game names itself at start-up,
// before the engine opens a window, writes a file or prints a message of its own. The name
// heads the engine's own messages ("<name>: cannot open a window ..."), starts screenshot
// file names and, until the game gives a title of its own, titles the window; until it is
// set the engine says "app". The icon is a picture of the game's content (a resource path),
// shown by the window where the desktop shows one.
#include <string>

namespace platform {

class AppInfo {
 public:
  static void SetName(std::string name);
  static const std::string& Name();
  // The window's title; the name when none was given.
  static void SetTitle(std::string title);
  static const std::string& Title();
  // The resource path of the window's icon; empty for none.
  static void SetIconPath(std::string resourcePath);
  static const std::string& IconPath();
};

}  // namespace platform
