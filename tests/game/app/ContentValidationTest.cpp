// --validate-content and the game agree on every file: each file the game loads by path is
// checked against the type the game expects there, stage templates count as loadable by
// their id pattern, and a file that nothing can load is a problem.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/BuildSetting.h"
#include "platform/app/ContentValidator.h"
#include "platform/render/PictureIo.h"
#include "platform/resources/Resources.h"
#include "stage/PuzzleSettings.h"
#include "stage/StageSettings.h"
#include "support/TempContent.h"
#include "tests/game/GameTestSupport.h"

using Quarvendo::BuildTools::BuildSetting;
using namespace gametest;

namespace {

constexpr const char* kStageSettings = R"({"$type": "StageSettings", "_stageIds": [1],
    "_curvesForSuccessShake": [[{"time": 0, "value": 1}]], "_curvesForDefeatShake": [[{"time": 0, "value": 1}]],
    "_curveForSlant": [{"time": 0, "value": 0}]})";
constexpr const char* kPuzzleSettings = R"({"$type": "PuzzleSettings", "_puzzles": []})";
constexpr const char* kBuildSetting = R"({"$type": "BuildSetting", "_dev": false, "_url": "", "_code": ""})";
constexpr const char* kStuffSettings = R"({"$type": "StuffSettings", "_template_StuffUI": "UI/Handles", "_stuffs": []})";

class ContentValidationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    content.Write("scenes.json", R"({"scenes": []})");
    content.Write("Quarvendo/BuildSetting.json", kBuildSetting);
    content.Write("Settings/PuzzleSettings.json", kPuzzleSettings);
    content.Write("Settings/StageSettings.json", kStageSettings);
    content.Write("Settings/StuffSettings.json", kStuffSettings);
    content.Write("UI/Handles.json", R"({"name": "Handles"})");
    std::filesystem::create_directories(content.Root() / "UI/Art");
    std::string error;
    ASSERT_TRUE(platform::WritePng(content.Root() / "UI/Art/AppIcon.png",
                                   platform::Picture(2, 2, std::vector<uint8_t>(16, 255)), &error)) << error;
    Unload();
  }
  void TearDown() override { Unload(); }
  static void Unload() {
    StageSettings::Unload();
    PuzzleSettings::Unload();
    BuildSetting::Unload();
  }
  std::vector<std::string> Problems() {
    std::vector<std::string> lines;
    for (const auto& e : platform::ContentValidator::ValidateAll()) {
      std::string line = e.Line();
      lines.push_back(line.substr(line.find(content.Root().filename().string()) + content.Root().filename().string().size() + 1));
    }
    return lines;
  }
  poise_test::TempContent content;
  LogRecorder log;
};

TEST_F(ContentValidationTest, AFolderWithTheGamesOwnFilesIsSound) {
  EXPECT_EQ(Problems(), std::vector<std::string>{});
  EXPECT_NE(StageSettings::Instance(), nullptr);
  EXPECT_NE(PuzzleSettings::Instance(), nullptr);
}

// The file's own "$type" said PuzzleSettings and passed as one; the game loads a
// StageSettings from this path and refuses it.
TEST_F(ContentValidationTest, ASettingsFileIsCheckedAsTheTypeTheGameLoadsFromItsPath) {
  content.Write("Settings/StageSettings.json", kPuzzleSettings);
  EXPECT_EQ(Problems(), (std::vector<std::string>{
                            "Settings/StageSettings.json: $type: this file does not hold a StageSettings"}));
  EXPECT_EQ(StageSettings::Instance(), nullptr) << "and the game refuses it alike";
  content.Write("Settings/StageSettings.json", R"({"_stageIds": [1]})");
  EXPECT_EQ(Problems(), (std::vector<std::string>{
                            "Settings/StageSettings.json: _curvesForSuccessShake: at least one curve is needed",
                            "Settings/StageSettings.json: _curvesForDefeatShake: at least one curve is needed"}))
      << "a file without $type is read as the type of its path";
  content.Write("Settings/StageSettings.json", kStageSettings);
  std::filesystem::remove(content.Root() / "Quarvendo/BuildSetting.json");
  EXPECT_EQ(Problems(), (std::vector<std::string>{"Quarvendo/BuildSetting.json: (file): file not found"}));
}

TEST_F(ContentValidationTest, FilesNothingCanLoadAreReported) {
  content.Write("UI/Orphan.json", R"({"name": "Orphan"})");
  content.Write("UI/Art/Unused.png", "not even a picture");
  content.Write("Notes.txt", "a file of no kind the game reads");
  content.Write("Settings/Old.json", kStageSettings);
  const std::string nothing = ": (file): nothing loads this file: ";
  auto problems = Problems();
  ASSERT_EQ(problems.size(), 5u) << ::testing::PrintToString(problems);
  EXPECT_EQ(problems[0].rfind("Notes.txt" + nothing, 0), 0u) << problems[0];
  EXPECT_EQ(problems[1].rfind("Settings/Old.json" + nothing, 0), 0u) << problems[1];
  EXPECT_EQ(problems[2].rfind("UI/Art/Unused.png" + nothing, 0), 0u) << problems[2];
  EXPECT_EQ(problems[3].rfind("UI/Art/Unused.png: (file): ", 0), 0u) << "still read as a picture: " << problems[3];
  EXPECT_EQ(problems[4].rfind("UI/Orphan.json" + nothing, 0), 0u) << problems[4];
}

// Stage play and the stage test scene load "Stage/Stage_{0:000}" by id.
TEST_F(ContentValidationTest, StageTemplatesAreLoadableByTheirIdPattern) {
  content.Write("Stage/Stage_007.json", R"({"name": "Stage_007"})");
  content.Write("Stage/Stage_1234.json", R"({"name": "Stage_1234", "components": [{"type": "UiRect", "Size": true}]})");
  content.Write("Stage/Stage_7.json", R"({"name": "Stage_7"})");
  auto problems = Problems();
  ASSERT_EQ(problems.size(), 2u) << ::testing::PrintToString(problems);
  EXPECT_EQ(problems[0].rfind("Stage/Stage_1234.json: root.components[0].Size: expected an array of 2", 0), 0u)
      << problems[0];
  EXPECT_EQ(problems[1].rfind("Stage/Stage_7.json: (file): nothing loads this file", 0), 0u) << problems[1];
}

// Every file of the shipped content is reachable and sound, and the game loads each of the
// files it loads by path.
TEST(ShippedContentTest, ValidatesCleanAndTheGameLoadsWhatItLoadsByPath) {
  platform::Resources::SetRoot(kContent);
  StageSettings::Unload();
  PuzzleSettings::Unload();
  LogRecorder log;
  auto errors = platform::ContentValidator::ValidateAll();
  std::vector<std::string> lines;
  for (const auto& e : errors) lines.push_back(e.Line());
  EXPECT_EQ(lines, std::vector<std::string>{});
  EXPECT_NE(StageSettings::Instance(), nullptr);
  EXPECT_NE(PuzzleSettings::Instance(), nullptr);
  EXPECT_EQ(log.Errors(), std::vector<std::string>{});
  StageSettings::Unload();
  PuzzleSettings::Unload();
  platform::Resources::SetRoot("content");
}

}  // namespace
