// The settings file: read back as written, the defaults when there is none, and every kind
// of unsound file moved aside with a warning naming it and what was wrong, keeping what was
// sound; saving is atomic and a save that cannot be made leaves the run's settings alone.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "app/UserSettings.h"
#include "support/FileFaults.h"
#include "support/LogCapture.h"
#include "support/TempFiles.h"

namespace {

// Runs ReadUserSettings and GameSettings against real files, with a fresh temporary folder for
// each case. The reading tests compare the returned SettingsRead, what is left on disk and the
// warnings a LogRecorder caught. AsideFiles finds moved files by their fixed prefix, as the rest
// of the name is not pinned here. GameSettings is given its path by Load, and Set then both
// changes the run's settings and tries to save them there.
std::vector<std::filesystem::path> AsideFiles(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> out;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().rfind("settings.json.bad-", 0) == 0) out.push_back(e.path());
  return out;
}

TEST(UserSettingsTest, WhatIsWrittenIsReadBackAndNoFileGivesTheDefaults) {
  testsupport::TempDir dir;
  const auto file = dir.Path() / "poise" / "settings.json";
  // Neither the poise folder nor the file exists yet, and that is no problem to report, only found
  // being false.
  SettingsRead none = ReadUserSettings(file);
  EXPECT_FALSE(none.found);
  EXPECT_EQ(none.settings, UserSettings{});
  GameSettings g;
  g.Load(file);
  UserSettings s;
  s.effectsVolume = 0.3f;
  s.musicVolume = 0;
  s.muted = true;
  s.language = "en";
  s.fullscreen = true;
  s.uiScale = 1.5f;
  EXPECT_TRUE(g.Set(s)) << "the folder is made";
  // Read through the free function rather than from g, so the comparison covers what reached the
  // disk and not what g remembers.
  SettingsRead back = ReadUserSettings(file);
  EXPECT_TRUE(back.found);
  EXPECT_EQ(back.problem, "");
  EXPECT_EQ(back.settings, s);
}

TEST(UserSettingsTest, AnUnsoundFileIsMovedAsideKeepingWhatWasSound) {
  struct Row {
    const char* name;
    std::string text;
    const char* problem;
    float effectsKept;  // the effects volume read, sound or default
  };
  // Without version 1 no field is used: the version 7 row holds 0.2 but yields the default 0.8.
  // With version 1 only the bad field is dropped, so a musicVolume of 3 still leaves effectsVolume
  // at 0.2. The last row names no effects volume, hence 0.8 again.
  const Row rows[] = {
      {"not JSON", "{\"version\": 1, \"effects", "not JSON (cut short or damaged)", 0.8f},
      {"empty", "", "empty", 0.8f},
      {"no version", R"({"effectsVolume": 0.2})", "no version", 0.8f},
      {"another version", R"({"version": 7, "effectsVolume": 0.2})", "version 7, this game reads version 1", 0.8f},
      {"a volume out of range", R"({"version": 1, "effectsVolume": 0.2, "musicVolume": 3})",
       "musicVolume is 3, not a number from 0 to 1", 0.2f},
      {"a flag that is no flag", R"({"version": 1, "effectsVolume": 0.4, "muted": "yes"})",
       "muted is \"yes\", not true or false", 0.4f},
      {"a scale too small", R"({"version": 1, "effectsVolume": 0.6, "uiScale": 0.3})",
       "uiScale is 0.3, not 0 or from 0.75 to 2", 0.6f},
      {"a language that is no text", R"({"version": 1, "language": 12})", "language is 12, not a language's id", 0.8f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    testsupport::TempDir dir;
    const auto file = dir.Write("settings.json", r.text);
    // Created anew for each row, after the file is written, so the counts below start from zero.
    poise_test::LogRecorder log;
    SettingsRead read = ReadUserSettings(file);
    EXPECT_TRUE(read.found);
    EXPECT_EQ(read.problem, r.problem);
    EXPECT_TRUE(read.movedAside);
    EXPECT_FLOAT_EQ(read.settings.effectsVolume, r.effectsKept);
    EXPECT_FALSE(std::filesystem::exists(file));
    // ASSERT, because the next check indexes the first entry.
    ASSERT_EQ(AsideFiles(dir.Path()).size(), 1u);
    EXPECT_EQ(testsupport::ReadFile(AsideFiles(dir.Path())[0]), r.text) << "moved whole";
    ASSERT_EQ(log.CountContaining("moved aside to settings.json.bad-", platform::LogType::Warning), 1);
    EXPECT_EQ(log.CountContaining(r.problem, platform::LogType::Warning), 1);
  }
  // Things in the file's place that are not a usable settings text. Opening a FIFO that has no
  // writer normally blocks, so a reader that simply opened the path would hang here. The wording
  // of the problem is left open; the defaults and exactly one warning are required.
  for (auto kind : {testsupport::FileFaultKind::Folder, testsupport::FileFaultKind::Fifo, testsupport::FileFaultKind::Huge}) {
    SCOPED_TRACE(testsupport::FileFaultName(kind));
    testsupport::TempDir dir;
    const auto file = dir.Path() / "settings.json";
    testsupport::PlantFileFault(file, kind);
    poise_test::LogRecorder log;
    SettingsRead read = ReadUserSettings(file);
    EXPECT_NE(read.problem, "");
    EXPECT_EQ(read.settings, UserSettings{});
    EXPECT_EQ(log.CountContaining("settings.json", platform::LogType::Warning), 1);
  }
}

TEST(UserSettingsTest, ASaveThatCannotBeMadeWarnsAndTheRunKeepsItsSettings) {
  testsupport::TempDir dir;
  // Below a regular file: no folder can be made there, whoever runs the test.
  const auto blocker = dir.Write("blocker", "a file");
  GameSettings g;
  g.Load(blocker / "poise" / "settings.json");
  // Started after Load, so that only what Set logs is counted.
  poise_test::LogRecorder log;
  UserSettings s;
  s.effectsVolume = 0.1f;
  EXPECT_FALSE(g.Set(s));
  // The new value holds although Set returned false: the result tells whether the save worked, not
  // whether the change was taken.
  EXPECT_FLOAT_EQ(g.Get().effectsVolume, 0.1f);
  EXPECT_EQ(log.CountContaining("the settings are kept for this run but not saved", platform::LogType::Warning), 1);
}

}  // namespace
