#pragma once
// The player's progress as it is kept between launches: per mode (stage play, puzzle play)
// the current place in its list and, for every stage (by id) and puzzle (by resource path)
// cleared, the best score of a success and its stars. One JSON file in the state folder,
// "progress.json", written atomically (a new file, synced, then renamed over the old).
//
// Reading keeps what it can: a file that cannot be read as a file (a folder, a pipe, too
// large), that is not JSON, of another version, or that holds values out of range is moved
// aside ("progress.json.bad-YYYYMMDD-HHMMSS") with a warning naming it and the first field
// found wrong, and what was sound in it is kept.
#include <filesystem>
#include <map>
#include <string>

struct PlayRecord {
  float bestScore = 0;  // 0..1
  int bestStars = 0;    // 0..3
  bool operator==(const PlayRecord&) const = default;
};

struct ModeProgress {
  int current = 0;
  // Cleared entries: a stage's id in decimal, or a puzzle's resource path.
  std::map<std::string, PlayRecord> records;
  bool operator==(const ModeProgress&) const = default;
};

struct SavedProgress {
  static constexpr int kVersion = 1;
  static constexpr const char* kFileName = "progress.json";
  // Far above any real file (a few hundred bytes per cleared entry).
  static constexpr unsigned long long kMaxBytes = 1 << 20;
  static constexpr int kMaxStars = 3;

  ModeProgress stage;
  ModeProgress puzzle;
  bool operator==(const SavedProgress&) const = default;

  std::string ToJson() const;
};

struct ProgressRead {
  SavedProgress progress;
  bool found = false;      // a file was there (sound or not)
  bool movedAside = false; // it was unsound and is no longer under its name
  std::string problem;     // what was wrong with it, empty when sound
};

// Reads `file`; `stageCount` and `puzzleCount` bound the current places (0: not known, any
// place from 0 up is kept). Never fails: a missing file gives fresh progress, an unsound
// one is moved aside with a warning and gives what could be kept.
ProgressRead ReadSavedProgress(const std::filesystem::path& file, int stageCount, int puzzleCount);
