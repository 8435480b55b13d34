#pragma once
// What the engine must know of this game before it starts, since the engine knows no game:
// the game's name (the engine's own messages, screenshot names), its title and icon (the
// window's), the folder of its local files under the XDG state directory, and its fonts.
// main() calls ConfigureEngine first thing; the game's tests and benchmarks do the same.
namespace Quarvendo::Core {

class Startup {
 public:
  static constexpr const char* kName = "poise";
  // The title the lobby shows.
  static constexpr const char* kTitle = "균형 퍼즐";
  // A picture of the content, drawn with the launcher icons by scripts/app_icon.py.
  static constexpr const char* kIcon = "UI/Art/AppIcon";
  static void ConfigureEngine();
};

}  // namespace Quarvendo::Core
