#pragma once
// What the engine must know of this game before it starts, since the engine knows no game:
// the game's name (window title, the engine's own messages, screenshot names), the folder
// of its local files under the XDG state directory, and its fonts. main() calls
// ConfigureEngine first thing; the game's tests and benchmarks do the same.
namespace Quarvendo::Core {

class Startup {
 public:
  static constexpr const char* kName = "poise";
  static void ConfigureEngine();
};

}  // namespace Quarvendo::Core
