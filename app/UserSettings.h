#pragma once
// The player's settings, kept between launches in $XDG_CONFIG_HOME/poise/settings.json
// (else ~/.config/poise/settings.json): effects and music volume, mute, language, fullscreen
// and the window's UI scale. Written atomically on every change; a file that cannot be read
// as one, is not JSON, of another version or with a value out of range is moved aside
// ("settings.json.bad-YYYYMMDD-HHMMSS") with a warning naming it and what was wrong, and
// what was sound in it is kept. Environment variables (POISE_LANGUAGE, POISE_UI_SCALE,
// POISE_NO_SOUND) and flags still override a setting for their run.
#include <filesystem>
#include <functional>
#include <string>

struct UserSettings {
  static constexpr int kVersion = 1;
  static constexpr const char* kFileName = "settings.json";
  static constexpr unsigned long long kMaxBytes = 64 * 1024;
  static constexpr float kMinUiScale = 0.75f, kMaxUiScale = 2.0f, kUiScaleStep = 0.25f;

  float effectsVolume = 0.8f;  // 0..1
  float musicVolume = 0.5f;    // 0..1
  bool muted = false;
  std::string language;        // empty: the locale's
  bool fullscreen = false;
  float uiScale = 0;           // 0: the display's; else kMinUiScale..kMaxUiScale
  bool operator==(const UserSettings&) const = default;

  std::string ToJson() const;
};

struct SettingsRead {
  UserSettings settings;
  bool found = false;
  bool movedAside = false;
  std::string problem;
};

// Reads `file`; never fails (a missing file gives the defaults, an unsound one is moved aside).
SettingsRead ReadUserSettings(const std::filesystem::path& file);

// What a flag or the environment fixes for one run, over the settings.
struct SettingsOverrides {
  bool languageFixed = false;  // --language or POISE_LANGUAGE
  bool scaleFixed = false;     // POISE_UI_SCALE
};

namespace platform {
class Engine;
}

// The run's settings: read once at start-up from their file (none in tests unless given),
// changed by the settings screen and the mute key, and saved at each change. Each run's
// game keeps its own (Quarvendo::Core::AppState, one per engine).
class GameSettings {
 public:
  // The settings of the game `engine` runs.
  static GameSettings& Of(platform::Engine& engine);
  // $XDG_CONFIG_HOME/poise/settings.json when XDG_CONFIG_HOME is absolute, else
  // ~/.config/poise/settings.json; empty without a home.
  static std::filesystem::path DefaultFile();

  // Reads `file` (empty: keep the settings in memory only, nothing is written).
  void Load(const std::filesystem::path& file);
  const UserSettings& Get() const { return _settings; }
  // Replaces the settings and saves them (when there is a file); false, with a warning,
  // when the file could not be written (the settings still hold for this run).
  bool Set(const UserSettings& settings);
  const std::filesystem::path& File() const { return _file; }
  // What a flag or the environment fixes for this run; the settings screen lifts what the
  // player changes there.
  const SettingsOverrides& Overrides() const { return _fixed; }
  void SetOverrides(const SettingsOverrides& fixed) { _fixed = fixed; }

 private:
  UserSettings _settings;
  std::filesystem::path _file;
  SettingsOverrides _fixed;
  bool _saveRefused = false;
};

// Puts the settings to work in a running engine: the mixer's volumes and mute, the language
// of every label of the scene (and the window's title), fullscreen and the UI scale of the
// window when there is one. What a flag or the environment decided for the run is left as
// it is.
void ApplySettings(const UserSettings& settings, platform::Engine& engine, const SettingsOverrides& fixed = {});
// What the environment fixes for this run.
SettingsOverrides OverridesFromEnvironment(bool languageFlag);
