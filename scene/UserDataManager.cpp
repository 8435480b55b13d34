/*
 * Keeps the progress in memory as one SavedProgress and writes it out after changes. A mode holds
 * a current place, which is a list index, and records under a text key, which is the stage id or
 * the puzzle path; a record's mere presence means cleared. A finished attempt goes through
 * RecordStage or RecordPuzzle first, and a success then through ClearStage or ClearPuzzle, which
 * moves the place on. The save flags decide whether the file may be written at all.
 */
#include "scene/UserDataManager.h"

#include <algorithm>

#include "platform/core/FileIo.h"
#include "platform/core/Log.h"
#include "platform/services/StateDirectory.h"
#include "scene/StarRating.h"
#include "stage/PuzzleSettings.h"
#include "stage/StageSettings.h"

namespace {

// Ignores how well a place was cleared. For keys 3, 7, 9 with records for 3 and 9 it returns 1;
// with none missing, or no keys, it returns the current place.
int FirstUncleared(const ModeProgress& mode, const std::vector<std::string>& keys) {
  for (size_t i = 0; i < keys.size(); ++i)
    if (!mode.records.count(keys[i])) return static_cast<int>(i);
  return mode.current;
}

// These must be spelled exactly as RecordStage and ClearStage spell them, or cleared stages would
// look uncleared.
std::vector<std::string> StageKeys() {
  std::vector<std::string> keys;
  if (auto settings = StageSettings::Get())
    for (int id : settings->StageIds()) keys.push_back(std::to_string(id));
  return keys;
}

std::vector<std::string> PuzzleKeys() {
  std::vector<std::string> keys;
  if (auto settings = PuzzleSettings::Get())
    for (int i = 0; i < static_cast<int>(settings->PuzzleList().size()); ++i) keys.push_back(settings->PuzzlePath(i));
  return keys;
}

}  // namespace

void UserDataManager::Init() { _progress = SavedProgress{}; }

std::filesystem::path UserDataManager::File() const {
  const std::filesystem::path dir = platform::services::StateDirectory();
  return dir.empty() ? dir : dir / SavedProgress::kFileName;
}

void UserDataManager::Load() {
  _progress = SavedProgress{};
  // A reload gives saving another chance, but _saidUnsaved is kept, so the warning is not
  // repeated.
  _saveRefused = false;
  const std::filesystem::path file = File();
  if (file.empty()) return;
  std::error_code ec;
  // symlink_status does not follow links, so a link whose target is gone still counts as present
  // and goes on to the read. Only a truly absent name is taken as fresh progress.
  if (std::filesystem::symlink_status(file, ec).type() == std::filesystem::file_type::not_found) return;
  // The lists bound the saved places; without them any place is kept and checked at play.
  auto stages = StageSettings::Get();
  auto puzzles = PuzzleSettings::Get();
  ProgressRead read = ReadSavedProgress(file, stages ? static_cast<int>(stages->StageIds().size()) : 0,
                                        puzzles ? static_cast<int>(puzzles->PuzzleList().size()) : 0);
  _progress = read.progress;
  // The problem file is still under its own name, so saving is blocked to keep it from being
  // overwritten. Whatever was read is still used in memory.
  if (!read.problem.empty() && !read.movedAside) {
    _saveRefused = true;
    return;
  }
  if (read.movedAside) Save();  // what was kept, under the file's own name again
}

void UserDataManager::Save() {
  auto unsaved = [this](const std::string& why) {
    _saveRefused = true;
    if (_saidUnsaved) return;
    _saidUnsaved = true;
    platform::Log::Warningf("[UserDataManager.Save] progress cannot be saved, so it lasts only until the game ends: {}",
                            why);
  };
  if (_saveRefused) return unsaved("an unsound progress file that could not be moved aside is kept as it is");
  std::string why;
  const std::filesystem::path file = File();
  if (file.empty()) {
    // Asked a second time only to obtain the reason, which File() drops.
    platform::services::StateDirectory(&why);
    return unsaved(why);
  }
  if (!platform::services::EnsureFolderOf(file, &why)) return unsaved(why);
  platform::FileWrite written = platform::WriteFileAtomic(file, _progress.ToJson(), 0600);
  if (!written) {
    // Said once; a later save may still succeed (space freed), so the next change tries again.
    unsaved(written.error);
    _saveRefused = false;
  }
}

// With 5 entries, place 2 becomes 3 and place 4 becomes 5, then 0. A count of 0 also ends at 0.
void UserDataManager::Advance(ModeProgress& mode, int count) {
  ++mode.current;
  // Only ever one past the end in play; ">=" also brings back a place beyond a shorter list.
  if (mode.current >= count) mode.current = 0;
}

void UserDataManager::ClearStage() {
  auto settings = StageSettings::Get();
  if (!settings) return;  // nothing to count against; the settings said why
  const auto& ids = settings->StageIds();
  const int at = _progress.stage.current;
  // Marks the place before Advance changes it. try_emplace leaves a record just made by
  // RecordStage untouched and adds a default one only where none exists.
  if (at >= 0 && at < static_cast<int>(ids.size()))
    _progress.stage.records.try_emplace(std::to_string(ids[static_cast<size_t>(at)]));
  Advance(_progress.stage, static_cast<int>(ids.size()));
  Save();
}

void UserDataManager::ClearPuzzle() {
  auto settings = PuzzleSettings::Get();
  if (!settings) return;
  const auto& list = settings->PuzzleList();
  const int at = _progress.puzzle.current;
  if (const std::string path = settings->PuzzlePath(at); !path.empty()) _progress.puzzle.records.try_emplace(path);
  Advance(_progress.puzzle, static_cast<int>(list.size()));
  Save();
}

int UserDataManager::FirstUnclearedStage() const {
  const std::vector<std::string> keys = StageKeys();
  for (size_t i = 0; i < keys.size(); ++i)
    if (!_progress.stage.records.count(keys[i])) return static_cast<int>(i);
  // Returns the length here, not the current place as StageToContinue does, so that on a fully
  // cleared map no tile lies beyond it.
  return static_cast<int>(keys.size());
}

int UserDataManager::FirstUnclearedPuzzle() const {
  const std::vector<std::string> keys = PuzzleKeys();
  for (size_t i = 0; i < keys.size(); ++i)
    if (!_progress.puzzle.records.count(keys[i])) return static_cast<int>(i);
  return static_cast<int>(keys.size());
}

int UserDataManager::StageToContinue() const { return FirstUncleared(_progress.stage, StageKeys()); }
int UserDataManager::PuzzleToContinue() const { return FirstUncleared(_progress.puzzle, PuzzleKeys()); }

void UserDataManager::SelectStage(int index) {
  // The upper end is not checked here; PickStageId rejects an index outside the list when the
  // stage is loaded.
  if (index < 0 || index == _progress.stage.current) return;
  _progress.stage.current = index;
  Save();
}

void UserDataManager::SelectPuzzle(int index) {
  if (index < 0 || index == _progress.puzzle.current) return;
  _progress.puzzle.current = index;
  Save();
}

RecordedResult UserDataManager::Record(ModeProgress& mode, const std::string& key, float score, bool success) {
  RecordedResult r;
  r.score = std::clamp(score, 0.0f, 1.0f);
  // NaN is the one value that does not equal itself, and the clamp does not remove it.
  if (!(r.score == r.score)) r.score = 0;  // NaN
  r.stars = success ? StarsFor(r.score) : 0;
  auto it = mode.records.find(key);
  if (it != mode.records.end()) {
    r.hadBest = true;
    r.previousBest = it->second.bestScore;
  }
  // Nothing to keep it under (a stage or puzzle outside the lists): shown, not recorded.
  if (!success || key.empty() || key == "-1") return r;
  // With 0.60 on record, 0.75 is a new best and 0.50 is not; an equal score is not either.
  // previousBest was copied earlier, so it survives the overwrite below.
  r.newBest = !r.hadBest || r.score > r.previousBest;
  PlayRecord& kept = mode.records[key];
  if (r.newBest) kept.bestScore = r.score;
  // Stars are kept at their own maximum, independently of the score.
  kept.bestStars = std::max(kept.bestStars, r.stars);
  Save();
  return r;
}

RecordedResult UserDataManager::RecordStage(int stageId, float score, bool success) {
  return Record(_progress.stage, std::to_string(stageId), score, success);
}

RecordedResult UserDataManager::RecordPuzzle(const std::string& puzzlePath, float score, bool success) {
  return Record(_progress.puzzle, puzzlePath, score, success);
}

// The pointer leads into the live records, so do not hold it across Load or Init, which replace
// them.
const PlayRecord* UserDataManager::StageRecord(int stageId) const {
  auto it = _progress.stage.records.find(std::to_string(stageId));
  return it == _progress.stage.records.end() ? nullptr : &it->second;
}

const PlayRecord* UserDataManager::PuzzleRecord(const std::string& puzzlePath) const {
  auto it = _progress.puzzle.records.find(puzzlePath);
  return it == _progress.puzzle.records.end() ? nullptr : &it->second;
}
