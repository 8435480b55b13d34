/*
 * Writes the player's progress as JSON and reads it back, keeping the sound parts of a damaged
 * file. ReadSavedProgress takes the document from ReadStateFile and hands each mode to
 * ModeFromJson, which skips what it can't accept and reports into one problem string shared by
 * both modes. If that string has text at the end, the file is set aside. ModeToJson and
 * ModeFromJson use the same key names, so they must change together.
 */
#include "scene/SavedProgress.h"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "util/StateFile.h"

namespace {

using nlohmann::json;

json ModeToJson(const ModeProgress& mode) {
  json records = json::object();
  for (const auto& [key, r] : mode.records) records[key] = {{"bestScore", r.bestScore}, {"bestStars", r.bestStars}};
  return {{"current", mode.current}, {"records", records}};
}

// Keeps the sound parts of one mode; `problem` gets the first unsound field's path.
ModeProgress ModeFromJson(const json& j, const char* name, int count, bool idKeys, std::string& problem) {
  ModeProgress mode;
  auto note = [&](const std::string& what) {
    if (problem.empty()) problem = what;
  };
  if (!j.is_object()) {
    note(fmt::format("{}: not an object", name));
    return mode;
  }
  if (auto c = j.find("current"); c != j.end()) {
    // A count of 0 lifts the upper bound. With 5 entries, 4 is kept, while 5 is noted and current
    // stays 0.
    if (!c->is_number_integer() || c->get<long long>() < 0 || (count > 0 && c->get<long long>() >= count))
      note(fmt::format("{}.current: {} is not a place in the list of {}", name, c->dump(), count));
    else mode.current = c->get<int>();
  }
  auto records = j.find("records");
  if (records == j.end()) return mode;
  if (!records->is_object()) {
    note(fmt::format("{}.records: not an object", name));
    return mode;
  }
  for (const auto& [key, r] : records->items()) {
    const std::string where = fmt::format("{}.records[\"{}\"]", name, key);
    if (idKeys) {
      size_t used = 0;
      long long id = -1;
      try {
        id = std::stoll(key, &used);
      } catch (...) {
        used = 0;
      }
      // The whole key must be the number: "12a" parses as 12 but uses 2 of its 3 characters, so it
      // is refused. A key with no digits or too large a number throws and arrives here with id
      // still -1.
      if (key.empty() || used != key.size() || id < 0) {
        note(where + ": not a stage id");
        continue;
      }
    } else if (key.empty()) {
      note(where + ": no puzzle path");
      continue;
    }
    const json* score = r.is_object() && r.contains("bestScore") ? &r["bestScore"] : nullptr;
    const json* stars = r.is_object() && r.contains("bestStars") ? &r["bestStars"] : nullptr;
    // A whole-number score such as 1 is accepted too. A bad record is skipped alone, and the ones
    // after it are still read.
    if (!score || !score->is_number() || !(score->get<double>() >= 0 && score->get<double>() <= 1)) {
      note(where + ".bestScore: not a score from 0 to 1");
      continue;
    }
    if (!stars || !stars->is_number_integer() || stars->get<long long>() < 0 ||
        stars->get<long long>() > SavedProgress::kMaxStars) {
      note(fmt::format("{}.bestStars: not 0 to {} stars", where, SavedProgress::kMaxStars));
      continue;
    }
    mode.records[key] = {score->get<float>(), stars->get<int>()};
  }
  return mode;
}

}  // namespace

std::string SavedProgress::ToJson() const {
  json j = {{"version", kVersion}, {"stage", ModeToJson(stage)}, {"puzzle", ModeToJson(puzzle)}};
  return j.dump(1) + "\n";
}

ProgressRead ReadSavedProgress(const std::filesystem::path& file, int stageCount, int puzzleCount) {
  ProgressRead out;
  Quarvendo::Util::StateFileRead read =
      Quarvendo::Util::ReadStateFile(file, SavedProgress::kMaxBytes, SavedProgress::kVersion);
  out.found = read.found;
  out.problem = read.problem;
  // Checked once for both modes, so trouble in the stage part doesn't keep the puzzle part from
  // being read.
  if (read.found && out.problem.empty()) {
    json& j = read.doc;
    if (j.contains("stage")) out.progress.stage = ModeFromJson(j["stage"], "stage", stageCount, true, out.problem);
    if (j.contains("puzzle"))
      out.progress.puzzle = ModeFromJson(j["puzzle"], "puzzle", puzzleCount, false, out.problem);
  }
  if (out.problem.empty()) return out;
  out.movedAside = Quarvendo::Util::SetAsideUnsound(file, out.problem, "[UserDataManager.Load]",
                                                    "progress starts from what could be kept and is not saved over it");
  return out;
}
