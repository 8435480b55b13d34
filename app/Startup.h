#pragma once
// What the engine must know of this game before it starts, since the engine knows no game:
// the game's name (the engine's own messages, screenshot names), its title and icon (the
// window's), the folder of its local files under the XDG state directory, and its fonts.
// main() calls ConfigureEngine first thing; the game's tests and benchmarks do the same.
#include <string>

namespace Quarvendo::Core {

class Startup {
 public:
  static constexpr const char* kName = "poise";
  // The window's title until the run's language is known (then the string table's
  // "app.title").
  static constexpr const char* kTitle = "균형 퍼즐";
  // The languages of content/Strings, the first the default (the texts the game shipped with).
  static constexpr const char* kLanguages[] = {"ko", "en"};
  // Picks the run's language: `flag` when given, else $POISE_LANGUAGE, else `setting`
  // (the settings file's), else the locale; then titles the window in it. Returns the
  // language, or empty with `error` set when the flag or variable names none the game has.
  static std::string ChooseLanguage(const std::string& flag, const std::string& setting, std::string* error);
  // A picture of the content, drawn with the launcher icons by scripts/app_icon.py.
  static constexpr const char* kIcon = "UI/Art/AppIcon";
  static void ConfigureEngine();
};

}  // namespace Quarvendo::Core
