// The difficulty report (difficulty/difficulty.json, written by poise --measure-difficulty):
// it speaks for the shipped stages and puzzles as they are (a template changed since it
// was measured fails here until the report is made again), its human-hand rates follow the
// groups' order, and a sample of its attempts plays again as it says.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "autoplay/ContentFiles.h"
#include "autoplay/StageKey.h"
#include "bake/AttemptRunner.h"
#include "bake/DifficultyReport.h"
#include "tests/game/stage/StageTestSupport.h"

namespace {

using Json = nlohmann::ordered_json;

Json Report() {
  std::ifstream in(POISE_SOURCE_DIR "/difficulty/difficulty.json");
  return Json::parse(in, nullptr, false);
}

// --- the order check itself, on small made-up lists ---------------------------------

Json List(const std::vector<double>& rates) {
  Json list = Json::array();
  for (size_t i = 0; i < rates.size(); ++i)
    list.push_back({{"path", "S" + std::to_string(i + 1)}, {"human", {{"rate", rates[i]}}}});
  return list;
}

struct OrderCase {
  const char* name;
  std::vector<double> rates;  // groups of three
  std::vector<std::string> problems;
};

class DifficultyOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(DifficultyOrder, TellsEachBreakOfTheCurve) {
  EXPECT_EQ(bake::DifficultyReport::OrderProblems(List(GetParam().rates), 3), GetParam().problems);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DifficultyOrder,
    ::testing::Values(
        OrderCase{"Holds", {0.9, 0.8, 0.6, 0.85, 0.7, 0.5}, {}},
        OrderCase{"RiseWithinAGroup",
                  {0.9, 0.8, 0.85, 0.87, 0.7, 0.5},
                  {"S3 (0.85) is not harder than S2 (0.8) before it in its group"}},
        OrderCase{"TieWithinAGroup", {0.9, 0.8, 0.8, 0.85, 0.7, 0.5},
                  {"S3 (0.8) is not harder than S2 (0.8) before it in its group"}},
        OrderCase{"OpensEasierThanTheGroupBefore",
                  {0.9, 0.8, 0.6, 0.95, 0.7, 0.5},
                  {"S4 (0.95) opens its group but is not harder than S1 (0.9), which opens the group before"}},
        OrderCase{"OpensHarderThanTheGroupBeforeEnds",
                  {0.9, 0.8, 0.6, 0.55, 0.5, 0.4},
                  {"S4 (0.55) opens its group but is not easier than S3 (0.6), which closes the group before"}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the shipped report --------------------------------------------------------------

struct Shipped {
  const char* list;
  int group;
  size_t count;
};

class ShippedDifficulty : public ::testing::TestWithParam<Shipped> {};

TEST_P(ShippedDifficulty, ReportSpeaksForTheShippedListAndItsRatesFollowTheGroups) {
  const Json report = Report();
  ASSERT_TRUE(report.is_object()) << "no difficulty/difficulty.json: run poise --measure-difficulty difficulty/difficulty.json";
  platform::Resources::SetRoot(gametest::kContent);
  const Shipped s = GetParam();
  std::string error;
  std::vector<std::string> paths;
  if (std::string(s.list) == "stages") {
    for (int id : autoplay::StageListFromContent(&error)) paths.push_back(autoplay::StagePathOf(id));
  } else {
    paths = autoplay::ContentList<std::string>("Settings/PuzzleSettings", "_puzzles", &error);
  }
  ASSERT_EQ(paths.size(), s.count) << error;
  const Json& list = report[s.list];
  ASSERT_EQ(list.size(), paths.size()) << "the report lists another number; measure again";
  const int attempts = report["human_attempts"].get<int>();
  EXPECT_GE(attempts, 100) << "too few attempts to rank by";
  for (size_t i = 0; i < paths.size(); ++i) {
    const Json& e = list[i];
    SCOPED_TRACE(paths[i]);
    EXPECT_EQ(e["path"], paths[i]) << "the list's order changed since it was measured";
    EXPECT_EQ(e["group"], static_cast<int>(i) / s.group + 1);
    EXPECT_EQ(e["digest"], bake::DifficultyReport::Digest(paths[i])) << "changed since measured; measure again";
    EXPECT_EQ(e["human"]["attempts"], attempts);
    EXPECT_EQ(e["human"]["outcomes"].get<std::string>().size(), static_cast<size_t>(attempts));
    EXPECT_EQ(e["exact"]["successes"], e["exact"]["attempts"]) << "the exact player failed it";
    EXPECT_GE(e["exact"]["median_score"].get<double>(), 0.9);
    EXPECT_GE(e["pieces"].get<int>(), 1);
  }
  EXPECT_EQ(report["settings_digest"]["Settings/PuzzleSettings"], bake::DifficultyReport::Digest("Settings/PuzzleSettings"))
      << "the scoring settings changed since measured; measure again";
  EXPECT_EQ(bake::DifficultyReport::OrderProblems(list, s.group), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Lists, ShippedDifficulty,
                         ::testing::Values(Shipped{"stages", 6, 36}, Shipped{"puzzles", 8, 16}),
                         [](const auto& info) { return std::string(info.param.list); });

// A few of the report's own attempts, played again from their seeds: the easiest and the
// hardest stage of the first group, and the hardest puzzle of the first group. The game is
// deterministic from its seeds, so they play as reported; one attempt in six may differ (a
// platform's last bit of floating point), no more. A change to the game that moves these
// entries' difficulty fails here.
TEST(ShippedDifficultySample, AttemptsPlayAgainAsReported) {
  const Json report = Report();
  ASSERT_TRUE(report.is_object());
  platform::Resources::SetRoot(gametest::kContent);
  bake::ScopedStateFolder state;
  constexpr int kSample = 6;
  struct Sampled {
    const char* list;
    autoplay::Mode mode;
    size_t index;
  };
  for (const Sampled& s : {Sampled{"stages", autoplay::Mode::Stage, 0}, Sampled{"stages", autoplay::Mode::Stage, 5},
                           Sampled{"puzzles", autoplay::Mode::Puzzle, 7}}) {
    const Json& list = report[s.list];
    ASSERT_GT(list.size(), s.index) << s.list;
    const Json& e = list[s.index];
    const std::string path = e["path"].get<std::string>();
    const std::string reported = e["human"]["outcomes"].get<std::string>().substr(0, kSample);
    std::string played;
    for (int a = 0; a < kSample; ++a) {
      bake::AttemptOutcome o = bake::RunAttempt({.mode = s.mode, .index = static_cast<int>(s.index),
                                                 .seed = bake::DifficultyReport::EngineSeed(path, a, true),
                                                 .humanSeed = bake::DifficultyReport::HandSeed(path, a)});
      ASSERT_TRUE(o.ok) << o.failure;
      EXPECT_EQ(o.run.path, path);
      played += !o.run.finished ? 'U' : o.run.success ? 'S' : 'D';
    }
    int differ = 0;
    for (int a = 0; a < kSample; ++a) differ += played[a] != reported[a];
    EXPECT_LE(differ, 1) << path << ": played " << played << ", reported " << reported;
  }
}

}  // namespace
