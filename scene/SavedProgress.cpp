#include "scene/SavedProgress.h"

#include <cmath>
#include <ctime>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/core/FileIo.h"
#include "platform/core/Log.h"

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

std::filesystem::path AsideName(const std::filesystem::path& file) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::filesystem::path aside = file;
  aside += std::string(".bad-") + stamp;
  std::error_code ec;
  for (int n = 2; std::filesystem::symlink_status(aside, ec).type() != std::filesystem::file_type::not_found; ++n) {
    aside = file;
    aside += fmt::format(".bad-{}-{}", stamp, n);
  }
  return aside;
}

ProgressRead ReadSavedProgress(const std::filesystem::path& file, int stageCount, int puzzleCount) {
  ProgressRead out;
  platform::FileRead read = platform::ReadRegularFile(file, SavedProgress::kMaxBytes);
  if (read.fault == platform::FileFault::Missing) return out;
  out.found = true;
  if (!read) {
    out.problem = read.error;
  } else {
    json j = json::parse(read.data, nullptr, false);
    if (j.is_discarded()) {
      out.problem = read.data.empty() ? "empty" : "not JSON (cut short or damaged)";
    } else if (!j.is_object() || !j.contains("version") || !j["version"].is_number_integer()) {
      out.problem = "no version";
    } else if (j["version"].get<long long>() != SavedProgress::kVersion) {
      out.problem = fmt::format("version {}, this game reads version {}", j["version"].dump(), SavedProgress::kVersion);
    } else {
      if (j.contains("stage")) out.progress.stage = ModeFromJson(j["stage"], "stage", stageCount, true, out.problem);
      if (j.contains("puzzle"))
        out.progress.puzzle = ModeFromJson(j["puzzle"], "puzzle", puzzleCount, false, out.problem);
    }
  }
  if (out.problem.empty()) return out;
  const std::filesystem::path aside = AsideName(file);
  std::error_code ec;
  std::filesystem::rename(file, aside, ec);
  if (ec) {
    platform::Log::Warningf("[UserDataManager.Load] {}: {}; it could not be moved aside ({}), so progress starts "
                            "from what could be kept and is not saved over it",
                            file.string(), out.problem, ec.message());
    return out;
  }
  out.movedAside = true;
  platform::Log::Warningf("[UserDataManager.Load] {}: {}; moved aside to {}, playing on with what could be kept",
                          file.string(), out.problem, aside.filename().string());
  return out;
}
