/*
 * Plays each stage and puzzle of the content lists repeatedly, once with an exact hand and once
 * with a human one, and turns the outcomes into a JSON report with a Markdown table beside it. Run
 * drives it: Measure collects the entries, plays them and fills the report, Write saves both
 * files, and OrderProblems then reads the human rates for breaks in the difficulty curve. Seeds
 * depend only on the path, the attempt number and the hand, so an entry gets the same ones
 * whatever else is measured. The report also carries one temporary key from Measure to Write,
 * which takes it out before saving.
 */
#include "bake/DifficultyReport.h"

#include <openssl/evp.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "autoplay/ContentFiles.h"
#include "autoplay/StageKey.h"
#include "bake/AttemptRunner.h"
#include "bake/CanonicalJson.h"
#include "platform/core/FileIo.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"

namespace bake {

namespace {

using Json = nlohmann::ordered_json;

// `index` is the entry's place in its own list, so a stage and a puzzle can share one; `id` is set
// for stages only and stays -1 for a puzzle.
struct Entry {
  autoplay::Mode mode;
  int index;
  std::string path;
  int id = -1;
};

// Sorts a copy, so the caller's scores stay in attempt order. An even count averages the middle
// two: 0.2, 0.4, 0.9, 1.0 gives 0.65. No scores give 0.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}

// Counts the entries of the authored list in the JSON without building the scene. A file that
// cannot be read, or one without the component or its array, counts as 0 pieces and does not stop
// the measurement.
int PiecesOf(const Entry& e) {
  nlohmann::json doc;
  if (!autoplay::ReadContentJson(e.path, doc, nullptr)) return 0;
  const char* type = e.mode == autoplay::Mode::Stage ? "BalancingStage" : "Puzzle";
  const char* field = e.mode == autoplay::Mode::Stage ? "_balancingObjects" : "_pieceList";
  const nlohmann::json* c = autoplay::ComponentOf(doc, type);
  if (!c || !c->contains(field) || !(*c)[field].is_array()) return 0;
  return static_cast<int>((*c)[field].size());
}

// One hand's attempts at one entry.
struct Tally {
  // Every attempt adds one to `attempts`, one score and one letter to `outcomes`, so the three
  // stay the same length.
  int attempts = 0, successes = 0, unfinished = 0;
  int stuck = 0;  // the player could not play the attempt through
  std::vector<double> scores;
  // per attempt: S success, D defeat, U given up with the finish shut, F the player stuck
  std::string outcomes;
  double wall = 0;
  long frames = 0;
};

// Adds to `t` and does not reset it, so the caller hands in a fresh tally for each hand. Only the
// human hand gets a humanSeed; the exact one leaves it unset.
void Play(const Entry& e, int attempts, bool human, Tally& t) {
  for (int a = 0; a < attempts; ++a) {
    AttemptSetup setup{.mode = e.mode, .index = e.index,
                       .seed = DifficultyReport::EngineSeed(e.path, a, human)};
    if (human) setup.humanSeed = DifficultyReport::HandSeed(e.path, a);
    AttemptOutcome o = RunAttempt(setup);
    ++t.attempts;
    if (!o.ok) {
      // The player could not play it through: a failed attempt, told, and counted so.
      platform::Log::Warningf("[DifficultyReport.Measure] {} ({} hand, attempt {}): {}", e.path,
                              human ? "human" : "exact", a, o.failure);
      // A stuck attempt has no run to read, so it enters as score 0 and pulls the median and the
      // quantiles down, then skips the reads of o.run below.
      ++t.stuck;
      t.scores.push_back(0);
      t.outcomes += 'F';
      t.wall += o.wallSeconds;
      continue;
    }
    t.successes += o.run.success;
    t.unfinished += !o.run.finished;
    t.scores.push_back(o.run.score);
    // Unfinished is tested first, so an attempt that never pressed finish is marked U and not D.
    t.outcomes += !o.run.finished ? 'U' : o.run.success ? 'S' : 'D';
    t.wall += o.wallSeconds;
    t.frames += o.run.frames;
  }
}

Json Summary(const Tally& t) {
  Json j;
  j["attempts"] = t.attempts;
  j["successes"] = t.successes;
  // A plan with no attempts for this hand gives rate 0 where the division would have no meaning.
  j["rate"] = Measured(t.attempts ? static_cast<double>(t.successes) / t.attempts : 0.0);
  j["unfinished"] = t.unfinished;
  j["stuck"] = t.stuck;
  j["median_score"] = Measured(Median(t.scores));
  j["score_p10"] = Measured(Quantile(t.scores, 0.1));
  j["score_p90"] = Measured(Quantile(t.scores, 0.9));
  j["outcomes"] = t.outcomes;
  return j;
}

// Stages come first, then puzzles, each in list order. The stage list holds ids, from which the
// paths are made; the puzzle list holds the paths themselves.
std::vector<Entry> Entries(std::string* error) {
  std::vector<Entry> out;
  const std::vector<int> ids = autoplay::StageListFromContent(error);
  for (size_t i = 0; i < ids.size(); ++i)
    out.push_back({autoplay::Mode::Stage, static_cast<int>(i), autoplay::StagePathOf(ids[i]), ids[i]});
  const std::vector<std::string> puzzles =
      autoplay::ContentList<std::string>("Settings/PuzzleSettings", "_puzzles", error);
  for (size_t i = 0; i < puzzles.size(); ++i) out.push_back({autoplay::Mode::Puzzle, static_cast<int>(i), puzzles[i]});
  return out;
}

// Rounds to whole percent for the table only: 0.857 becomes 86%. The JSON keeps the finer number.
std::string Percent(const Json& rate) { return fmt::format("{:.0f}%", rate.get<double>() * 100); }

}  // namespace

namespace {

// FNV-1a over the path's bytes, then the attempt mixed in.
uint32_t PathSeed(const std::string& path, int attempt, uint32_t salt) {
  // The salt changes the starting value, so one path and attempt give different seeds for each of
  // the uses below.
  uint32_t h = 2166136261u ^ salt;
  for (unsigned char c : path) h = (h ^ c) * 16777619u;
  // Multiplying spreads neighbouring attempt numbers over all the bits; attempt 0 leaves the
  // path's hash as it is. The arithmetic is unsigned, so overflow wraps in a defined way.
  h ^= static_cast<uint32_t>(attempt) * 0x9e3779b9u;
  // The shifts and the multiplication carry high bits into low ones, so a small change of input
  // reaches the whole seed. Changing any constant here changes every measured result.
  h ^= h >> 16;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  return h;
}

}  // namespace

// The two hands have salts of their own, so attempt 3 of the exact hand and attempt 3 of the human
// hand do not share an engine seed.
uint32_t DifficultyReport::EngineSeed(const std::string& path, int attempt, bool human) {
  return PathSeed(path, attempt, human ? 0x5bd1e995u : 0x27d4eb2du);
}

uint32_t DifficultyReport::HandSeed(const std::string& path, int attempt) { return PathSeed(path, attempt, 0x68e31da4u); }

// SHA-256 of the file's raw bytes as lower-case hex, so even a change of white space gives another
// digest. An empty string means that the file could not be opened or hashed.
std::string DifficultyReport::Digest(const std::string& resourcePath) {
  std::ifstream in(platform::Resources::Root() / (resourcePath + ".json"), std::ios::binary);
  if (!in) return {};
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string data = bytes.str();
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(data.data(), data.size(), md, &len, EVP_sha256(), nullptr) != 1) return {};
  std::string hex;
  for (unsigned int i = 0; i < len; ++i) hex += fmt::format("{:02x}", md[i]);
  return hex;
}

// The wanted curve is a saw: rates fall strictly within a group, and each group opens easier than
// the last one closed but harder than it opened. With groups of 3, the rates 0.9, 0.7, 0.5, 0.8,
// 0.6, 0.4 give no problem.
std::vector<std::string> DifficultyReport::OrderProblems(const Json& list, int group) {
  std::vector<std::string> out;
  auto rate = [&](size_t i) { return list[i]["human"]["rate"].get<double>(); };
  auto name = [&](size_t i) { return list[i]["path"].get<std::string>(); };
  // A group size below 1 is raised to 1, which keeps the modulo below from dividing by zero.
  const size_t n = list.size(), g = static_cast<size_t>(std::max(1, group));
  for (size_t i = 0; i < n; ++i) {
    if (i % g != 0) {
      // Written as "not less", so equal rates are reported too.
      if (!(rate(i) < rate(i - 1)))
        out.push_back(fmt::format("{} ({}) is not harder than {} ({}) before it in its group", name(i), rate(i),
                                  name(i - 1), rate(i - 1)));
      continue;
    }
    if (i == 0) continue;
    // Here i is a multiple of g and not 0, so i - g cannot wrap below zero.
    const size_t prevFirst = i - g, prevLast = i - 1;
    if (!(rate(i) < rate(prevFirst)))
      out.push_back(fmt::format("{} ({}) opens its group but is not harder than {} ({}), which opens the group before",
                                name(i), rate(i), name(prevFirst), rate(prevFirst)));
    if (!(rate(i) > rate(prevLast)))
      out.push_back(fmt::format("{} ({}) opens its group but is not easier than {} ({}), which closes the group before",
                                name(i), rate(i), name(prevLast), rate(prevLast)));
  }
  return out;
}

// `report` is touched only once the entries are known to be good; on false it is left as it was
// given.
bool DifficultyReport::Measure(const DifficultyPlan& plan, Json& report) {
  ScopedStateFolder state;
  std::string error;
  std::vector<Entry> entries = Entries(&error);
  if (entries.empty()) {
    platform::Log::Errorf("[DifficultyReport.Measure] nothing to measure: {}", error);
    return false;
  }
  if (!plan.only.empty()) {
    // Every requested path is checked before anything is played, so a mistyped one fails at once
    // and is not silently left out.
    for (const std::string& path : plan.only)
      if (std::none_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.path == path; })) {
        platform::Log::Errorf("[DifficultyReport.Measure] {} is no stage or puzzle of the lists", path);
        return false;
      }
    // The entries that remain keep the index of the full list, so their index and group match
    // those of a full run.
    std::erase_if(entries, [&](const Entry& e) {
      return std::find(plan.only.begin(), plan.only.end(), e.path) == plan.only.end();
    });
  }
  report = Json::object();
  report["human_attempts"] = plan.humanAttempts;
  report["exact_attempts"] = plan.exactAttempts;
  report["stage_group"] = plan.stageGroup;
  report["puzzle_group"] = plan.puzzleGroup;
  report["settings_digest"] = {{"Settings/PuzzleSettings", Digest("Settings/PuzzleSettings")},
                               {"Settings/StageSettings", Digest("Settings/StageSettings")}};
  // Both arrays exist even when the plan picks entries of one kind only, because Write and Run
  // read both.
  report["stages"] = Json::array();
  report["puzzles"] = Json::array();
  double wall = 0;
  long attempts = 0, frames = 0;
  for (const Entry& e : entries) {
    Tally exact, human;
    Play(e, plan.exactAttempts, false, exact);
    Play(e, plan.humanAttempts, true, human);
    const bool stage = e.mode == autoplay::Mode::Stage;
    Json j;
    j["index"] = e.index;
    // Groups count from 1: with groups of 5, index 4 is in group 1 and index 5 in group 2.
    j["group"] = e.index / (stage ? plan.stageGroup : plan.puzzleGroup) + 1;
    if (stage) j["id"] = e.id;
    j["path"] = e.path;
    j["pieces"] = PiecesOf(e);
    j["digest"] = Digest(e.path);
    j["exact"] = Summary(exact);
    j["human"] = Summary(human);
    report[stage ? "stages" : "puzzles"].push_back(j);
    wall += exact.wall + human.wall;
    // Frames become game seconds below at 60 to the second: 900 frames over 10 attempts are 1.5
    // seconds each.
    frames += exact.frames + human.frames;
    attempts += exact.attempts + human.attempts;
    platform::Log::Infof("[DifficultyReport] {}: exact {}/{}, human {}/{} (median {:.3f})", e.path, exact.successes,
                         exact.attempts, human.successes, human.attempts, Median(human.scores));
  }
  report["attempts"] = attempts;
  // Wall time varies from machine to machine: the report keeps the game time of an
  // attempt; the wall time goes to the log and the table.
  report["game_seconds_per_attempt"] = Measured(attempts ? static_cast<double>(frames) / 60.0 / attempts : 0.0);
  // Kept out of the saved report: Write reads this key for its log line and then erases it.
  report["$wall_seconds_per_attempt"] = attempts ? wall / static_cast<double>(attempts) : 0.0;
  return true;
}

// Works on a copy, so the caller's report keeps its wall time and stays usable for the order
// check.
bool DifficultyReport::Write(const Json& report, const std::string& file) {
  Json kept = report;
  const double wall = kept.value("$wall_seconds_per_attempt", 0.0);
  kept.erase("$wall_seconds_per_attempt");
  std::string md = "# Difficulty of the stages and puzzles\n\n"
                   "Measured by `poise --measure-difficulty " + std::filesystem::path(file).filename().string() +
                   "` (never edited by hand): the exact player, and a person's hand that misses each placement by "
                   "about a quarter of a finger's width and each turn by a few degrees. Rate = successes / "
                   "attempts; median and p10–p90 are of the gauge when finish was pressed.\n\n";
  md += fmt::format("Attempts: {} in all, {} game seconds each.\n\n", kept["attempts"].get<long>(),
                    kept["game_seconds_per_attempt"].dump());
  for (const char* list : {"stages", "puzzles"}) {
    md += fmt::format("## {}\n\n| group | # | path | pieces | exact | human | human median (p10–p90) | gave up | stuck |\n"
                      "|---|---|---|---|---|---|---|---|---|\n",
                      list[0] == 's' ? "Stages" : "Puzzles");
    // The table counts entries from 1 where the JSON counts from 0. "Gave up" covers the human
    // hand alone, while "stuck" adds up both hands.
    for (const Json& e : kept[list])
      md += fmt::format("| {} | {} | {} | {} | {} of {} | {} of {} ({}) | {} ({}–{}) | {} | {} |\n", e["group"].get<int>(),
                        e["index"].get<int>() + 1, e["path"].get<std::string>(), e["pieces"].get<int>(),
                        e["exact"]["successes"].get<int>(), e["exact"]["attempts"].get<int>(),
                        e["human"]["successes"].get<int>(), e["human"]["attempts"].get<int>(),
                        Percent(e["human"]["rate"]), e["human"]["median_score"].dump(),
                        e["human"]["score_p10"].dump(), e["human"]["score_p90"].dump(),
                        e["human"]["unfinished"].get<int>(), e["human"]["stuck"].get<int>() + e["exact"]["stuck"].get<int>());
    md += "\n";
  }
  // The table takes the report's name with the extension replaced: out.json gets out.md beside it.
  std::filesystem::path json = file, table = std::filesystem::path(file).replace_extension(".md");
  // The JSON goes first. If it fails, the table is not touched; if only the table fails, the new
  // JSON is already in place.
  for (auto [path, text] : {std::pair{json, CanonicalJson(kept)}, std::pair{table, md}}) {
    if (platform::FileWrite w = platform::WriteFileAtomic(path, text); !w) {
      platform::Log::Errorf("[DifficultyReport.Write] {}", w.error);
      return false;
    }
  }
  platform::Log::Infof("[DifficultyReport] wrote {} and {}: {} attempts, {:.3f} s of wall time each", json.string(),
                       table.string(), kept["attempts"].get<long>(), wall);
  return true;
}

// False means that measuring or writing failed. Breaks in the difficulty order are only logged as
// warnings and do not change the result.
bool DifficultyReport::Run(const DifficultyPlan& plan, const std::string& file) {
  Json report;
  if (!Measure(plan, report) || !Write(report, file)) return false;
  // Written either way (the measurement is what it is); the author reads what to reorder.
  // A trial of a few entries has no curve to break.
  if (!plan.only.empty()) return true;
  for (auto [list, group] : {std::pair{"stages", plan.stageGroup}, std::pair{"puzzles", plan.puzzleGroup}})
    for (const std::string& p : OrderProblems(report[list], group))
      platform::Log::Warningf("[DifficultyReport] {}", p);
  return true;
}

}  // namespace bake
