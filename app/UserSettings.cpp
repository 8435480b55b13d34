/*
 * Turns the settings file into checked values, keeps them for the run, writes changes back and
 * puts them to work in the engine. ReadUserSettings judges each field by itself, so a bad value
 * costs only that field, and the first problem found is the one reported. Load has to come before
 * Set for a change to reach a file. Set does not touch the engine: the caller follows it with
 * ApplySettings.
 */
#include "app/UserSettings.h"

#include <cmath>
#include <cstdlib>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/app/Engine.h"
#include "platform/audio/Audio.h"
#include "platform/core/AppInfo.h"
#include "platform/core/FileIo.h"
#include "platform/core/Log.h"
#include "platform/ui/Strings.h"
#include "util/StateFile.h"

namespace {

using nlohmann::json;

// A number field in [lo, hi]; anything else is the first problem found and keeps the default.
void ReadNumber(const json& j, const char* key, float lo, float hi, float& out, std::string& problem) {
  if (!j.contains(key)) return;
  const json& v = j[key];
  // NaN compares false with both bounds, so only the finite test can refuse it. An effectsVolume
  // of 1.5 gives "effectsVolume is 1.5, not a number from 0 to 1" and leaves out untouched.
  if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < lo || v.get<double>() > hi) {
    if (problem.empty()) problem = fmt::format("{} is {}, not a number from {} to {}", key, v.dump(), lo, hi);
    return;
  }
  out = v.get<float>();
}

void ReadBool(const json& j, const char* key, bool& out, std::string& problem) {
  if (!j.contains(key)) return;
  if (!j[key].is_boolean()) {
    if (problem.empty()) problem = fmt::format("{} is {}, not true or false", key, j[key].dump());
    return;
  }
  out = j[key].get<bool>();
}

}  // namespace

std::string UserSettings::ToJson() const {
  // The floats widen to double here: 0.8f is written as 0.800000011920929 and narrows back to the
  // same float when read.
  json j = {{"version", kVersion},      {"effectsVolume", effectsVolume}, {"musicVolume", musicVolume},
            {"muted", muted},           {"language", language},           {"fullscreen", fullscreen},
            {"uiScale", uiScale}};
  return j.dump(1) + "\n";
}

SettingsRead ReadUserSettings(const std::filesystem::path& file) {
  SettingsRead out;
  Quarvendo::Util::StateFileRead read =
      Quarvendo::Util::ReadStateFile(file, UserSettings::kMaxBytes, UserSettings::kVersion);
  out.found = read.found;
  out.problem = read.problem;
  // A problem with the file as a whole skips the fields, so the defaults stand.
  if (read.found && out.problem.empty()) {
    json& j = read.doc;
    UserSettings& s = out.settings;
    ReadNumber(j, "effectsVolume", 0, 1, s.effectsVolume, out.problem);
    ReadNumber(j, "musicVolume", 0, 1, s.musicVolume, out.problem);
    ReadBool(j, "muted", s.muted, out.problem);
    ReadBool(j, "fullscreen", s.fullscreen, out.problem);
    if (j.contains("language")) {
      // Any short text: a language this build lacks is passed over where it is used.
      if (j["language"].is_string() && j["language"].get<std::string>().size() <= 16)
        s.language = j["language"].get<std::string>();
      else if (out.problem.empty())
        out.problem = fmt::format("language is {}, not a language's id", j["language"].dump());
    }
    // Read into a local first, because the valid values have a gap between 0 and kMinUiScale that
    // one range cannot express. 0.5 passes the 0 to 2 check but is refused below; 3 is refused at
    // once and leaves scale at its default of 0.
    float scale = s.uiScale;
    ReadNumber(j, "uiScale", 0, UserSettings::kMaxUiScale, scale, out.problem);
    if (scale != 0 && scale < UserSettings::kMinUiScale) {
      if (out.problem.empty()) out.problem = fmt::format("uiScale is {}, not 0 or from {} to {}", scale,
                                                         UserSettings::kMinUiScale, UserSettings::kMaxUiScale);
    } else {
      s.uiScale = scale;
    }
  }
  if (out.problem.empty()) return out;
  out.movedAside =
      Quarvendo::Util::SetAsideUnsound(file, out.problem, "[GameSettings.Load]",
                                       "the settings start from what could be kept and are not saved over it");
  return out;
}

std::filesystem::path GameSettings::DefaultFile() {
  const std::string name = platform::AppInfo::Name();
  // A relative XDG_CONFIG_HOME is ignored, as the XDG specification asks. With "/tmp/cfg" and the
  // name "poise" the result is /tmp/cfg/poise/settings.json, so the app's name must be set before
  // this is called.
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/') return std::filesystem::path(x) / name / UserSettings::kFileName;
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".config" / name / UserSettings::kFileName;
  // Load takes an empty path as "memory only".
  return {};
}

void GameSettings::Load(const std::filesystem::path& file) {
  _file = file;
  _saveRefused = false;
  if (file.empty()) {
    // Back to the defaults, so nothing from an earlier Load carries over.
    _settings = {};
    return;
  }
  SettingsRead read = ReadUserSettings(file);
  _settings = read.settings;
  // A file that could not be moved aside is not written over: it may be the player's own.
  _saveRefused = read.found && !read.problem.empty() && !read.movedAside;
}

bool GameSettings::Set(const UserSettings& settings) {
  if (settings == _settings) return true;
  _settings = settings;
  // The new settings already hold at this point. Without a file that is success; with a refused
  // one it is false, and the file is left alone.
  if (_file.empty() || _saveRefused) return !_saveRefused;
  std::error_code ec;
  // A failure to make the folder is not reported here, since the result of the write below
  // decides.
  std::filesystem::create_directories(_file.parent_path(), ec);
  platform::FileWrite w = platform::WriteFileAtomic(_file, _settings.ToJson(), 0644);
  if (!w) {
    platform::Log::Warningf("[GameSettings.Save] the settings are kept for this run but not saved: {}", w.error);
    return false;
  }
  return true;
}

SettingsOverrides OverridesFromEnvironment(bool languageFlag) {
  SettingsOverrides o;
  const char* lang = std::getenv("POISE_LANGUAGE");
  // An empty variable fixes nothing, just as if it were unset.
  o.languageFixed = languageFlag || (lang && *lang);
  const char* scale = std::getenv("POISE_UI_SCALE");
  o.scaleFixed = scale && *scale;
  return o;
}

void ApplySettings(const UserSettings& s, platform::Engine& engine, const SettingsOverrides& fixed) {
  platform::Audio& audio = engine.GetAudio();
  audio.SetVolume(platform::AudioBus::Effects, s.effectsVolume);
  audio.SetVolume(platform::AudioBus::Music, s.musicVolume);
  audio.SetMuted(s.muted);
  // Has passes over a language this build lacks. SetLanguage comes before Apply and Get, which
  // take their texts from the current language.
  if (!fixed.languageFixed && platform::Strings::Has(s.language) && s.language != platform::Strings::Current()) {
    platform::Strings::SetLanguage(s.language);
    platform::Strings::Apply(engine.ActiveScene());
    platform::AppInfo::SetTitle(platform::Strings::Get("app.title"));
  }
  if (platform::DisplayControl* display = engine.Display()) {
    // The mode is switched only on a real difference, so applying a volume change does not disturb
    // the window.
    if (display->Fullscreen() != s.fullscreen) display->SetFullscreen(s.fullscreen);
    if (!fixed.scaleFixed) display->SetUiScale(s.uiScale);
  }
}
