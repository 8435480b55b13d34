/*
 * Looks each text up by key at every call and, where a number belongs, formats it in through
 * WithNumber.
 */
#include "scene/PlayTexts.h"

#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/ui/Strings.h"

namespace PlayTexts {

namespace {
std::string WithNumber(const char* key, int n) {
  const std::string text = platform::Strings::Get(key);
  try {
    // The pattern is known only at run time, hence fmt::runtime. A text with no braces formats
    // without error and simply leaves the number out.
    return fmt::format(fmt::runtime(text), n);
  } catch (const fmt::format_error& e) {
    // Remembers the last failing text, so a label refreshed repeatedly does not log the same
    // warning each time.
    static std::string told;
    if (told != text) platform::Log::Warningf("[PlayTexts] the text \"{}\" of {} does not format: {}", text, key, e.what());
    told = text;
    return text;
  }
}
}  // namespace

std::string Percent(int percent) { return WithNumber("percent", percent); }
std::string NewBest() { return platform::Strings::Get("result.newBest"); }
std::string Best(int percent) { return WithNumber("result.best", percent); }
std::string ResultScore(int percent) { return WithNumber("result.score", percent); }
std::string MapStages() { return platform::Strings::Get("map.stages"); }
std::string MapPuzzles() { return platform::Strings::Get("map.puzzles"); }

}  // namespace PlayTexts
