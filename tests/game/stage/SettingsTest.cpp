// The settings assets: shipped values, lazy loading with a retry (and its line) on every
// access after a failure, refusal of unusable content, and the curve pick.
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/BuildSetting.h"
#include "platform/math/Random.h"
#include "platform/resources/Resources.h"
#include "stage/PuzzleSettings.h"
#include "stage/StageSettings.h"
#include "tests/game/GameTestSupport.h"

using Quarvendo::BuildTools::BuildSetting;
using namespace gametest;

namespace {

// Tests count these lines in the recorded log beside the loader's own line for the same failure,
// so a reworded message in the settings code needs the same change here.
constexpr const char* kStageLine = "[StageSettings] 셋팅 정보를 불러오지 못했습니다.";
constexpr const char* kPuzzleLine = "[PuzzleSettings] 셋팅 정보를 불러오지 못했습니다.";

// Builds a two-key curve as JSON text; the doubled braces are fmt's escape for literal ones.
// Curve(7) holds 7 at time 0 and 0 at time 1, and that first value works as a tag by which a test
// can tell which curve it was handed.
std::string Curve(float firstValue) {
  return fmt::format(R"([{{"time": 0, "value": {}}}, {{"time": 1, "value": 0}}])", firstValue);
}
// The arguments are pasted in as raw JSON, so a caller can pass "[]" to break one field alone. A
// curve list needs its own brackets around the Curve() texts.
std::string StageFile(const std::string& ids, const std::string& success, const std::string& defeat) {
  return fmt::format(R"({{"$type": "StageSettings", "_stageIds": {}, "_curvesForSuccessShake": {},
                        "_curvesForDefeatShake": {}, "_curveForSlant": {}}})",
                     ids, success, defeat, Curve(0));
}
// The same file with a show time limit written as `seconds` (JSON text).
std::string WithTimeLimit(std::string file, const std::string& seconds) {
  // The last brace closes the root object, while earlier ones close curve keys, hence rfind. The
  // leading comma relies on the object already having a member, which StageFile guarantees.
  file.insert(file.rfind('}'), R"(, "_showTimeLimitSeconds": )" + seconds);
  return file;
}

class SettingsTest : public ::testing::Test {
 protected:
  // Tests start on the temporary folder and see only what they write there; one that wants the
  // shipped assets calls Use(kContent) itself. The root is set through a static call and outlives
  // the fixture, so TearDown moves it off the folder before `content` is destroyed.
  void SetUp() override { Use(content.Path()); }
  void TearDown() override { Use(kContent); }
  static void Use(const std::filesystem::path& root) {
    platform::Resources::SetRoot(root);
  }
  TempDir content;
};

// The shipped puzzle settings keep the default thresholds, so one check serves both.
void ExpectDefaultThresholds(const PuzzleSettings& puzzle) {
  // EXPECT_FLOAT_EQ accepts a difference of a few units in the last place, so a value such as 0.6
  // need not come out of JSON bit for bit equal to the literal.
  EXPECT_FLOAT_EQ(puzzle.Star1Percent(), 0.6f);
  EXPECT_FLOAT_EQ(puzzle.Star2Percent(), 0.75f);
  EXPECT_FLOAT_EQ(puzzle.Star3Percent(), 0.9f);
  EXPECT_FLOAT_EQ(puzzle.Star1SuccessPercent(), 0.6f);
  EXPECT_FLOAT_EQ(puzzle.Star2SuccessPercent(), 0.8f);
  EXPECT_FLOAT_EQ(puzzle.Star3SuccessPercent(), 1.0f);
  EXPECT_FLOAT_EQ(puzzle.SuccessSupportFixtureDegrees(), 20);
  EXPECT_FLOAT_EQ(puzzle.SuccessSupportFixtureDistance(), 0.05f);
  EXPECT_FLOAT_EQ(puzzle.SuccessAngleY(), 15);
  EXPECT_FLOAT_EQ(puzzle.SuccessAngleZ(), 15);
}

TEST_F(SettingsTest, ShippedSettingsLoadWithTheirAuthoredValues) {
  Use(kContent);
  LogRecorder log;
  auto stage = StageSettings::Get();
  ASSERT_NE(stage, nullptr);
  EXPECT_FALSE(stage->StageIds().empty());
  // Each shipped id must have its stage file on disk; adding an id without the file fails here,
  // with the id in the message.
  for (int id : stage->StageIds())
    EXPECT_TRUE(std::filesystem::is_regular_file(kContent / (StageSettings::StagePath(id) + ".json"))) << id;
  EXPECT_FLOAT_EQ(stage->ShowTimeLimitSeconds(), 10);
  // Compares pointers, not contents: a second load of the same file would give an equal but
  // different object and fail.
  EXPECT_EQ(StageSettings::Get(), stage) << "loaded once and held";
  auto puzzle = PuzzleSettings::Get();
  ASSERT_NE(puzzle, nullptr);
  ExpectDefaultThresholds(*puzzle);
  EXPECT_TRUE(BuildSetting::IS_DEV());
  EXPECT_EQ(log.Errors(), std::vector<std::string>{});
}

TEST_F(SettingsTest, DefaultsOfANewPuzzleSettingsAsset) {
  // With nothing but the type in the file, the values checked below come from the defaults. Unlike
  // the stage ids, an empty puzzle list does not stop the asset from loading.
  content.Write("Settings/PuzzleSettings.json", R"({"$type": "PuzzleSettings"})");
  auto puzzle = PuzzleSettings::Get();
  ASSERT_NE(puzzle, nullptr);
  ExpectDefaultThresholds(*puzzle);
  EXPECT_TRUE(puzzle->PuzzleList().empty());
}

// Every access of a broken asset says so again (its own line and the loader's, which names
// the file and the field), gives nothing, and the next access tries again.
TEST_F(SettingsTest, ABrokenStageSettingsFileIsRetriedAndReportedOnEveryAccess) {
  // generic_string gives forward slashes on every platform, which the expected loader lines need
  // in order to match.
  const std::string file = (content.Path() / "Settings/StageSettings.json").generic_string();
  const std::string good = StageFile("[4, 5]", "[" + Curve(1) + "]", "[" + Curve(2) + "]");
  struct Case {
    const char* name;
    const char* text;  // nullptr: no file
    std::string loaderLine;
  } cases[] = {
      {"missing", nullptr, file + ": (file): file not found"},
      {"malformed", "{\"_stageIds\": [1,", file + ": (file): malformed JSON"},
      {"wrong field type", R"({"$type": "StageSettings", "_stageIds": ["one"]})",
       file + ": _stageIds[0]: expected a 32-bit integer, found a string"},
      {"wrong asset type", R"({"$type": "PuzzleSettings"})", file + ": $type: this file does not hold a StageSettings"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing a file that does not exist is no error, so this also works in the first round. It
    // leaves the `nullptr` case truly without a file.
    std::filesystem::remove(file);
    if (c.text) content.Write("Settings/StageSettings.json", c.text);
    platform::Resources::ClearCache();  // the previous round's mended asset
    LogRecorder log;
    for (int access = 1; access <= 3; ++access) {
      EXPECT_EQ(StageSettings::Get(), nullptr);
      // The recorder lives for the whole round, so the counts add up: 1, 2, 3. A failure that was
      // remembered instead of retried would leave the count at 1 on the second access.
      EXPECT_EQ(log.Count(kStageLine), access);
      EXPECT_EQ(log.CountContaining(c.loaderLine, platform::LogType::Error), access);
    }
    // Mended content is picked up by the next access, which then stays quiet.
    content.Write("Settings/StageSettings.json", good);
    log.Clear();
    auto settings = StageSettings::Get();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->StageIds(), (std::vector<int>{4, 5}));
    EXPECT_TRUE(log.lines.empty());
  }
}

TEST_F(SettingsTest, AMissingPuzzleSettingsFileIsReportedOnEveryAccess) {
  LogRecorder log;
  for (int access = 1; access <= 2; ++access) {
    EXPECT_EQ(PuzzleSettings::Get(), nullptr);
    EXPECT_EQ(log.Count(kPuzzleLine), access);
  }
  // Two accesses in the loop give two loader lines; only the end of the path is matched, so the
  // temporary folder's name does not matter.
  EXPECT_EQ(log.CountContaining("Settings/PuzzleSettings.json: (file): file not found"), 2);
}

TEST_F(SettingsTest, StageSettingsWithNothingToPlayAreRefusedAtLoad) {
  const std::string one = "[" + Curve(1) + "]";
  struct Case {
    const char* name;
    std::string text;
    // The message after the file's path; the loop puts the path and ": " in front. In "a curve
    // without keys" the first curve is valid and the second empty, so the line must name index 1.
    // "no stage ids at all" is written by hand because StageFile always writes that field.
    std::string line;
  } cases[] = {
      {"no stage ids", StageFile("[]", one, one), "_stageIds: at least one stage id is needed"},
      {"no stage ids at all", R"({"$type": "StageSettings", "_curvesForSuccessShake": )" + one +
                                  R"(, "_curvesForDefeatShake": )" + one + "}",
       "_stageIds: at least one stage id is needed"},
      {"no success curves", StageFile("[1]", "[]", one), "_curvesForSuccessShake: at least one curve is needed"},
      {"no defeat curves", StageFile("[1]", one, "[]"), "_curvesForDefeatShake: at least one curve is needed"},
      {"a curve without keys", StageFile("[1]", "[" + Curve(1) + ", []]", one),
       "_curvesForSuccessShake[1]: a curve needs at least one key"},
      {"a show time limit of zero", WithTimeLimit(StageFile("[1]", one, one), "0"),
       "_showTimeLimitSeconds: a show time limit must be a positive number of seconds"},
      {"a negative show time limit", WithTimeLimit(StageFile("[1]", one, one), "-2.5"),
       "_showTimeLimitSeconds: a show time limit must be a positive number of seconds"},
  };
  // No cache clearing is needed between these cases, as each file is refused and leaves no loaded
  // settings behind. The fresh recorder makes every expected count 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    content.Write("Settings/StageSettings.json", c.text);
    LogRecorder log;
    EXPECT_EQ(StageSettings::Get(), nullptr);
    const std::string file = (content.Path() / "Settings/StageSettings.json").generic_string();
    EXPECT_EQ(log.Count(file + ": " + c.line), 1) << ::testing::PrintToString(log.Errors());
    EXPECT_EQ(log.Count(kStageLine), 1);
  }
}

TEST_F(SettingsTest, PuzzleSettingsWhoseTolerancesLeaveNoRoomAreRefusedAtLoad) {
  const std::string angleLine = ": an angle tolerance must be a positive number of degrees";
  const std::string directionLine =
      "_successSupportFixtureDegrees: a direction tolerance must leave some room (its cosine below 1)";
  struct Case {
    const char* field;
    const char* value;
    std::string line;  // empty: loads
  } cases[] = {
      {"_successAngleZ", "0", "_successAngleZ" + angleLine},
      {"_successAngleZ", "-3", "_successAngleZ" + angleLine},
      {"_successAngleY", "0", "_successAngleY" + angleLine},
      {"_successSupportFixtureDegrees", "0", directionLine},
      {"_successSupportFixtureDegrees", "6.2831855", directionLine},  // one whole turn
      {"_successAngleZ", "0.5", ""},
      {"_successAngleZ", "180", ""},
      {"_successSupportFixtureDegrees", "3.1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = " + c.value);
    content.Write("Settings/PuzzleSettings.json",
                  fmt::format(R"({{"$type": "PuzzleSettings", "{}": {}}})", c.field, c.value));
    platform::Resources::ClearCache();  // the previous case's file may have loaded
    LogRecorder log;
    auto loaded = PuzzleSettings::Get();
    if (c.line.empty()) {
      EXPECT_NE(loaded, nullptr) << ::testing::PrintToString(log.Errors());
      continue;
    }
    EXPECT_EQ(loaded, nullptr);
    const std::string file = (content.Path() / "Settings/PuzzleSettings.json").generic_string();
    EXPECT_EQ(log.Count(file + ": " + c.line), 1) << ::testing::PrintToString(log.Errors());
    EXPECT_EQ(log.Count(kPuzzleLine), 1);
  }
}

TEST_F(SettingsTest, TheCurvePickNeverReturnsTheLastOfSeveralCurves) {
  content.Write("Settings/StageSettings.json",
                StageFile("[1]", "[" + Curve(10) + ", " + Curve(20) + ", " + Curve(30) + "]", "[" + Curve(7) + "]"));
  auto settings = StageSettings::Get();
  ASSERT_NE(settings, nullptr);
  // A fixed seed repeats the same draws on every run, so the tolerances below cannot fail by
  // chance now and then.
  platform::Random::Seed(1234);
  std::map<float, int> success, defeat;
  const int draws = 4000;
  for (int i = 0; i < draws; ++i) {
    // The first key's value identifies the curve drawn. 7, 10, 20 and 30 are exact as floats, so
    // they are reliable map keys.
    ++success[settings->GetRandomCurveForSuccess().Keys()[0].value];
    ++defeat[settings->GetRandomCurveForDefeat().Keys()[0].value];
  }
  // Uses count because operator[] would insert the missing key. The 4000 draws should split into
  // about 2000 each for 10 and 20, give or take 200, over six standard deviations of an even
  // split.
  EXPECT_EQ(success.count(30.0f), 0u) << "the last curve is never played";
  EXPECT_NEAR(success[10.0f], draws / 2, draws / 20);
  EXPECT_NEAR(success[20.0f], draws / 2, draws / 20);
  EXPECT_EQ(defeat, (std::map<float, int>{{7.0f, draws}})) << "a single curve is played every time";
}

TEST_F(SettingsTest, CurrentPuzzleFallsBackToTheFirstOutsideTheList) {
  // Three stage ids stand against two puzzles, so index 2 fits the first list but not the second.
  // That it yields "A" shows the puzzle list sets the bound.
  content.Write("Settings/StageSettings.json", StageFile("[1, 2, 3]", "[" + Curve(1) + "]", "[" + Curve(1) + "]"));
  content.Write("Puzzle/A.json", R"({"name": "A"})");
  content.Write("Puzzle/B.json", R"({"name": "B"})");
  content.Write("Settings/PuzzleSettings.json", R"({"$type": "PuzzleSettings", "_puzzles": ["Puzzle/A", "Puzzle/B"]})");
  auto puzzles = PuzzleSettings::Get();
  ASSERT_NE(puzzles, nullptr);
  const struct {
    int index;
    const char* name;
  } rows[] = {{0, "A"}, {1, "B"}, {2, "A"} /* one past the two puzzles */, {-1, "A"}, {99, "A"}};
  for (const auto& row : rows) {
    auto puzzle = puzzles->GetCurrentPuzzle(row.index);
    ASSERT_NE(puzzle, nullptr) << row.index;
    EXPECT_EQ(puzzle->Description()["name"], row.name) << row.index;
  }
}

TEST_F(SettingsTest, BuildSettingRetriesAMissingAssetAndPrefersTheEnvironment) {
  // Both variables start out unset, so values from the machine running the test cannot stand in
  // for the missing asset.
  ScopedEnv code{"POISE_BUILD_CODE", std::nullopt};
  ScopedEnv url{"POISE_BACKEND_URL", std::nullopt};
  LogRecorder log;
  EXPECT_EQ(BuildSetting::CODE(), "");
  EXPECT_FALSE(BuildSetting::IS_DEV());
  // CODE and IS_DEV each tried to load the asset and each logged the failure, which makes two.
  EXPECT_EQ(log.Count("[BuildSetting] \"Quarvendo/BuildSetting\" could not be loaded"), 2);

  content.Write("Quarvendo/BuildSetting.json",
                R"({"$type": "BuildSetting", "_dev": true, "_url": "http://127.0.0.1:9", "_code": "authored"})");
  EXPECT_TRUE(BuildSetting::IS_DEV());
  EXPECT_EQ(BuildSetting::CODE(), "authored");
  EXPECT_EQ(BuildSetting::BACKEND_URL(), "http://127.0.0.1:9");
  // Shadows the unset variable from above; scope exit undoes the two in reverse order. The asset
  // stays loaded with "authored", so the next check shows the environment winning over it.
  ScopedEnv secret{"POISE_BUILD_CODE", "from-the-environment"};
  EXPECT_EQ(BuildSetting::CODE(), "from-the-environment");
  // Still the two failures from before the file was written: no later access added one.
  EXPECT_EQ(log.Count("[BuildSetting] \"Quarvendo/BuildSetting\" could not be loaded"), 2);
}

}  // namespace
