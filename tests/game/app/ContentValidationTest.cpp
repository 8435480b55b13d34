// --validate-content and the game agree on every file: each file the game loads by path is
// checked against the type the game expects there, stage templates count as loadable by
// their id pattern, and a file that nothing can load is a problem.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/BuildSetting.h"
#include "platform/app/ContentValidator.h"
#include "platform/render/PictureIo.h"
#include "platform/resources/Resources.h"
#include "stage/PuzzleSettings.h"
#include "stage/StageSettings.h"
#include "support/SoundFiles.h"
#include "support/TempContent.h"
#include "tests/game/GameTestSupport.h"

using Quarvendo::BuildTools::BuildSetting;
using namespace gametest;

namespace {

// The least that passes as stage settings: one listed id and one keyed curve in each shake list.
// The show time limit is left out and keeps its default, which is valid.
constexpr const char* kStageSettings = R"({"$type": "StageSettings", "_stageIds": [1],
    "_curvesForSuccessShake": [[{"time": 0, "value": 1}]], "_curvesForDefeatShake": [[{"time": 0, "value": 1}]],
    "_curveForSlant": [{"time": 0, "value": 0}]})";
// An empty puzzle list passes, as PuzzleSettings::Validate looks only at the tolerances, and those
// keep their defaults here. The text also serves as a file of the wrong type.
constexpr const char* kPuzzleSettings = R"({"$type": "PuzzleSettings", "_puzzles": []})";
constexpr const char* kBuildSetting = R"({"$type": "BuildSetting", "_dev": false, "_url": "", "_code": ""})";
// Names UI/Handles, so SetUp has to write that template; the reference is also what keeps the
// template from counting as a file nothing loads.
constexpr const char* kStuffSettings = R"({"$type": "StuffSettings", "_template_StuffUI": "UI/Handles", "_stuffs": []})";

// Builds a small content folder that validates without a problem. The tests then change files in
// it and look at what the validator tells, so a fault in this starting state would upset the tests
// that compare or count the whole list.
class ContentValidationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    content.Write("scenes.json", R"({"scenes": []})");
    content.Write("Quarvendo/BuildSetting.json", kBuildSetting);
    content.Write("Settings/PuzzleSettings.json", kPuzzleSettings);
    content.Write("Settings/StageSettings.json", kStageSettings);
    content.Write("Settings/StuffSettings.json", kStuffSettings);
    content.Write("UI/Handles.json", R"({"name": "Handles"})");
    // The template of id 1, the one id kStageSettings lists; a listed id without its file would be
    // told as a problem.
    content.Write("Stage/Stage_001.json", R"({"name": "Stage_001"})");
    // The shipped sounds are copied because validation expects them by path: a removed one is
    // reported as not found.
    std::filesystem::copy(kContent / "Sounds", content.Root() / "Sounds");
    std::filesystem::copy(kContent / "Strings", content.Root() / "Strings");
    std::filesystem::create_directories(content.Root() / "UI/Art");
    std::string error;
    // Four pixels of four bytes each make the 16 bytes of 255.
    ASSERT_TRUE(platform::WritePng(content.Root() / "UI/Art/AppIcon.png",
                                   platform::Picture(2, 2, std::vector<uint8_t>(16, 255)), &error)) << error;
  }
  // Runs the validator and cuts each line down to the path inside the content folder, so
  // expectations don't depend on where the temporary folder lies. With a folder named abc,
  // "/tmp/abc/UI/X.json: ..." becomes "UI/X.json: ...". The order of the validator is kept, and
  // the tests rely on it.
  std::vector<std::string> Problems() {
    std::vector<std::string> lines;
    for (const auto& e : platform::ContentValidator::ValidateAll()) {
      std::string line = e.Line();
      // Skips the folder's name and the one separator after it; each line must therefore contain
      // that name.
      lines.push_back(line.substr(line.find(content.Root().filename().string()) + content.Root().filename().string().size() + 1));
    }
    return lines;
  }
  poise_test::TempContent content;
  LogRecorder log;
};

TEST_F(ContentValidationTest, EachBadSoundFileIsNamedWithWhatIsWrong) {
  // Begins with the letters of a WAV file, so it is told as undecodable and not as another format.
  content.Write("Sounds/Tap.wav", "RIFF and then nothing a sound could be decoded from");
  // A well-formed sound in the wrong container: the file name says WAV, but the bytes decide.
  content.Write("Sounds/Star.wav", testsupport::AiffBytes(48000, testsupport::Tone(4800, 440)));
  // 8000 samples a second times 40 gives 40 seconds, 10 over the limit; the low rate keeps the
  // file small.
  content.Write("Sounds/Pick.wav", testsupport::WavBytes(1, 8000, std::vector<int16_t>(8000 * 40, 0)));
  std::filesystem::remove(content.Root() / "Sounds/Place.wav");
  // The lines come in path order, not in the order the files were spoiled above.
  EXPECT_EQ(Problems(), (std::vector<std::string>{
                            "Sounds/Pick.wav: (file): 40.0 s long, longer than the 30 s a sound may last",
                            "Sounds/Place.wav: (file): sound file not found",
                            "Sounds/Star.wav: (file): not a WAV file",
                            "Sounds/Tap.wav: (file): not a sound file that can be decoded: Format not recognised.",
                        }));
}

TEST_F(ContentValidationTest, AFolderWithTheGamesOwnFilesIsSound) {
  EXPECT_EQ(Problems(), std::vector<std::string>{});
  EXPECT_NE(StageSettings::Get(), nullptr);
  EXPECT_NE(PuzzleSettings::Get(), nullptr);
}

// The file's own "$type" said PuzzleSettings and passed as one; the game loads a
// StageSettings from this path and refuses it.
TEST_F(ContentValidationTest, ASettingsFileIsCheckedAsTheTypeTheGameLoadsFromItsPath) {
  // Sound as puzzle settings, so only the type expected at this path can refuse it. There is just
  // one line: settings that don't load list no stages, and Stage_001 stays loadable through its id
  // pattern.
  content.Write("Settings/StageSettings.json", kPuzzleSettings);
  EXPECT_EQ(Problems(), (std::vector<std::string>{
                            "Settings/StageSettings.json: $type: this file does not hold a StageSettings"}));
  EXPECT_EQ(StageSettings::Get(), nullptr) << "and the game refuses it alike";
  // Only the stage ids are given. The missing time limit keeps its valid default, which leaves the
  // two empty curve lists, told in the order Validate checks them.
  content.Write("Settings/StageSettings.json", R"({"_stageIds": [1]})");
  EXPECT_EQ(Problems(), (std::vector<std::string>{
                            "Settings/StageSettings.json: _curvesForSuccessShake: at least one curve is needed",
                            "Settings/StageSettings.json: _curvesForDefeatShake: at least one curve is needed"}))
      << "a file without $type is read as the type of its path";
  // Puts sound settings back first, so that the missing build setting is the only problem left.
  content.Write("Settings/StageSettings.json", kStageSettings);
  std::filesystem::remove(content.Root() / "Quarvendo/BuildSetting.json");
  EXPECT_EQ(Problems(), (std::vector<std::string>{"Quarvendo/BuildSetting.json: (file): file not found"}));
}

TEST_F(ContentValidationTest, FilesNothingCanLoadAreReported) {
  content.Write("UI/Orphan.json", R"({"name": "Orphan"})");
  // Wrong in two ways, unreachable and unreadable, which is why four files give five lines below.
  content.Write("UI/Art/Unused.png", "not even a picture");
  content.Write("Notes.txt", "a file of no kind the game reads");
  // The content is valid stage settings; it is the path that nothing asks for.
  content.Write("Settings/Old.json", kStageSettings);
  const std::string nothing = ": (file): nothing loads this file: ";
  auto problems = Problems();
  // Asserted, not just expected, because the lines below index into the list.
  ASSERT_EQ(problems.size(), 5u) << ::testing::PrintToString(problems);
  // rfind with position 0 can match only at the very start, so this is a starts-with test; the
  // reason that follows the prefix is left open.
  EXPECT_EQ(problems[0].rfind("Notes.txt" + nothing, 0), 0u) << problems[0];
  EXPECT_EQ(problems[1].rfind("Settings/Old.json" + nothing, 0), 0u) << problems[1];
  EXPECT_EQ(problems[2].rfind("UI/Art/Unused.png" + nothing, 0), 0u) << problems[2];
  EXPECT_EQ(problems[3].rfind("UI/Art/Unused.png: (file): ", 0), 0u) << "still read as a picture: " << problems[3];
  EXPECT_EQ(problems[4].rfind("UI/Orphan.json" + nothing, 0), 0u) << problems[4];
}

// Stage play and the stage test scene load "Stage/Stage_{0:000}" by id.
TEST_F(ContentValidationTest, StageTemplatesAreLoadableByTheirIdPattern) {
  // Id 7 is not in the listed ids and still brings no problem: the pattern alone makes a template
  // loadable, while the list only says which ones must exist.
  content.Write("Stage/Stage_007.json", R"({"name": "Stage_007"})");
  // Four digits fit the pattern as well. The wrong Size is there on purpose: its error proves that
  // the file is really read as a template and not merely let through by name.
  content.Write("Stage/Stage_1234.json", R"({"name": "Stage_1234", "components": [{"type": "UiRect", "Size": true}]})");
  // No id leads to this name, since StagePath(7) gives Stage_007.
  content.Write("Stage/Stage_7.json", R"({"name": "Stage_7"})");
  auto problems = Problems();
  ASSERT_EQ(problems.size(), 2u) << ::testing::PrintToString(problems);
  EXPECT_EQ(problems[0].rfind("Stage/Stage_1234.json: root.components[0].Size: expected an array of 2", 0), 0u)
      << problems[0];
  EXPECT_EQ(problems[1].rfind("Stage/Stage_7.json: (file): nothing loads this file", 0), 0u) << problems[1];
}

// A stage whose every field loads may still be unplayable: each fault is told with the
// file and the field, and a listed id without a template is a missing file.
class StageValidationTest : public ContentValidationTest {
 protected:
  // The base folder comes first, then the answer picture that Stage() names. From here on a test
  // whose stage doesn't name that picture gets an extra line saying nothing loads it.
  void SetUp() override {
    ContentValidationTest::SetUp();
    std::string error;
    std::filesystem::create_directories(content.Root() / "Stage/Answers");
    ASSERT_TRUE(platform::WritePng(content.Root() / "Stage/Answers/Stage_001.png",
                                   platform::Picture(2, 2, std::vector<uint8_t>(16, 255)), &error)) << error;
  }
  // The text id is what references in the file use, here also for the object's own main model; the
  // number is the id that answers carry as BalancingObjectId.
  static nlohmann::json Object(const char* name, const char* id, int objectId) {
    return {{"name", name}, {"id", id},
            {"components", {{{"type", "BalancingObject"}, {"_id", objectId}, {"_mainBasicModel", id}}}}};
  }
  // Two objects of ids 1 and 2, the first answer linking the second: sound as it stands.
  static nlohmann::json Stage() {
    // An answer tells its object twice, by reference and by number, and likewise its link; the two
    // must agree. The second answer leaves out both halves of the link, which means no link. In
    // this brace notation {"a", "b"} stays an array, because an object needs each element to be a
    // pair that starts with a string.
    nlohmann::json stage = {
        {"type", "BalancingStage"},
        {"_id", 1},
        {"_answerIcon", "Stage/Answers/Stage_001"},
        {"_balancingObjects", {"a", "b"}},
        {"_answers",
         {{{"AnswerIndex", 0}, {"Balancingobject", "a"}, {"BalancingObjectId", 1}, {"LinkedBalancingObject", "b"},
           {"LinkedBalancingObjectId", 2}},
          {{"AnswerIndex", 1}, {"Balancingobject", "b"}, {"BalancingObjectId", 2}}}},
        {"_startPoints", {"s0", "s1"}}};
    // The start points are bare children found by their ids, one for each object. The stage's _id
    // must also match the number in the file name it is written to.
    return {{"name", "Stage_001"},
            {"components", {stage}},
            {"children",
             {Object("A", "a", 1), Object("B", "b", 2), {{"name", "S0"}, {"id", "s0"}}, {{"name", "S1"}, {"id", "s1"}}}}};
  }
};

// Compares the whole list for each case, so faults that follow from one change are pinned too.
// Setting answer 1's id to 5 gives two lines: no object has id 5, and the object named beside it
// has id 2.
TEST_F(StageValidationTest, EachFaultOfAStageIsToldWithItsField) {
  using json = nlohmann::json;
  const std::string file = "Stage/Stage_001.json: ";
  struct Case {
    const char* what;
    std::function<void(json& stage)> change;
    std::vector<std::string> problems;
  } cases[] = {
      {"sound", [](json&) {}, {}},
      {"a start point short", [](json& s) { s["_startPoints"] = {"s0"}; },
       {file + "_startPoints: 1 start point(s) for 2 object(s): every object starts at its own"}},
      {"an answer for an id no object has", [](json& s) { s["_answers"][1]["BalancingObjectId"] = 5; },
       {file + "_answers[1].BalancingObjectId: no object of the stage has id 5",
        file + "_answers[1].Balancingobject: names an object of id 2, but BalancingObjectId is 5"}},
      {"a link by id alone", [](json& s) { s["_answers"][0].erase("LinkedBalancingObject"); },
       {file + "_answers[0].LinkedBalancingObject: LinkedBalancingObjectId is 2, but no linked object is named"}},
      {"a link by reference alone", [](json& s) { s["_answers"][0].erase("LinkedBalancingObjectId"); },
       {file + "_answers[0].LinkedBalancingObjectId: a linked object is named, but its id is -1 (no link)"}},
      {"a link to an id no object has", [](json& s) { s["_answers"][0]["LinkedBalancingObjectId"] = 8; },
       {file + "_answers[0].LinkedBalancingObjectId: no object of the stage has id 8",
        file + "_answers[0].LinkedBalancingObject: names an object of id 2, but LinkedBalancingObjectId is 8"}},
      {"an answer for no object", [](json& s) { s["_answers"][1].erase("Balancingobject"); },
       {file + "_answers[1].Balancingobject: names no object: the answer's arrangement cannot be measured"}},
      {"no answer picture",
       [](json& s) { s.erase("_answerIcon"); },
       {"Stage/Answers/Stage_001.png: (file): nothing loads this file",
        file + "_answerIcon: no answer picture: `poise --bake-stage 1` renders it"}},
      {"another stage's id", [](json& s) { s["_id"] = 2; }, {file + "_id: is 2, but the file is the template of stage 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh sound stage for each case, so no change carries over into the next one.
    json doc = Stage();
    // The stage is the root's only component; these cases alter just that and leave the children
    // alone.
    c.change(doc["components"][0]);
    content.Write("Stage/Stage_001.json", doc.dump(1));
    // The loop after this keeps 23 characters from the match on, exactly the length of the phrase
    // it looks for.
    std::vector<std::string> problems = Problems();
    // "Nothing loads this file" goes on to say why; its start is what matters here.
    for (std::string& p : problems)
      if (auto at = p.find("nothing loads this file"); at != std::string::npos) p.resize(at + 23);
    // Order counts: the unused picture under Stage/Answers comes before the stage file itself.
    EXPECT_EQ(problems, c.problems);
  }
}

// What the game refuses (or corrects with an error) when it builds a stage is told by
// validation too: a collider of no size, a camera or framing that cannot make a view, an
// answer beyond any place of the stage.
TEST_F(StageValidationTest, WhatTheGameRefusesWhenItBuildsTheStageIsToldToo) {
  using json = nlohmann::json;
  const std::string file = "Stage/Stage_001.json: ";
  // Makes a change that adds one child named Extra with the given components, which is why the
  // expected lines say Extra. The components are captured by value, because the parameter is gone
  // by the time the case runs.
  auto withChild = [](json components) {
    return [components](json& doc) { doc["children"].push_back({{"name", "Extra"}, {"components", components}}); };
  };
  // Here a change gets the whole document and not only the stage component, as most cases add a
  // child. The 1e38 case fits in a float, so it is the 10000 unit limit that refuses it and not an
  // overflow.
  struct Case {
    const char* what;
    std::function<void(json& doc)> change;
    std::string problem;  // the start of the one line told
  } cases[] = {
      {"a box of size 0", withChild({{{"type", "BoxCollider"}, {"Size", {0, 1, 1}}}}),
       file + "Extra: BoxCollider: size (0, 1, 1)"},
      {"a sphere of radius -1", withChild({{{"type", "SphereCollider"}, {"Radius", -1}}}),
       file + "Extra: SphereCollider: radius -1"},
      {"a capsule of negative height", withChild({{{"type", "CapsuleCollider"}, {"Radius", 0.5}, {"Height", -1}}}),
       file + "Extra: CapsuleCollider: radius 0.5 and height -1"},
      {"negative friction", withChild({{{"type", "BoxCollider"}, {"Friction", -1}}}),
       file + "Extra.Friction: -1 must be zero or more"},
      {"a camera of no field of view", withChild({{{"type", "Camera"}, {"FieldOfView", 0}}}),
       file + "Extra.FieldOfView: 0 must be above 0 and below 180 degrees"},
      {"a framing of no field of view", withChild({{{"type", "BalancingStageFraming"}, {"_fieldOfView", 0}}}),
       file + "Extra._fieldOfView: 0 must be between 1 and 179 degrees"},
      {"a framing of no size", withChild({{{"type", "BalancingStageFraming"}, {"_frameSize", {0, 18}}}}),
       file + "Extra._frameSize: (0, 18) must be positive and finite"},
      {"an answer at 1e38", [](json& doc) { doc["components"][0]["_answers"][0]["AnswerPosition"] = {1e38, 0, 0}; },
       file + "_answers[0].AnswerPosition: (1e+38, 0, 0) is not a place within 10000 units"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    json doc = Stage();
    c.change(doc);
    content.Write("Stage/Stage_001.json", doc.dump(1));
    std::vector<std::string> problems = Problems();
    // Exactly one line: the extra child must cause no other complaint, and the next check needs an
    // entry to read.
    ASSERT_EQ(problems.size(), 1u) << ::testing::PrintToString(problems);
    EXPECT_EQ(problems[0].rfind(c.problem, 0), 0u) << problems[0];
  }
}

TEST_F(StageValidationTest, EveryListedStageIdNeedsItsTemplate) {
  // The full stage replaces the plain one of the base folder, as it is what names the answer
  // picture.
  content.Write("Stage/Stage_001.json", Stage().dump(1));
  std::string settings = kStageSettings;
  // Swaps the three characters of the id list in the JSON text. Id 1 has its template, while 4 and
  // 1234 have none.
  settings.replace(settings.find("[1]"), 3, "[1, 4, 1234]");
  content.Write("Settings/StageSettings.json", settings);
  // Id 4 is padded to Stage_004 and 1234 is left as it is, as StagePath writes them.
  EXPECT_EQ(Problems(), (std::vector<std::string>{
                            "Stage/Stage_004.json: (file): the game loads this Template by its path, but there is no such file",
                            "Stage/Stage_1234.json: (file): the game loads this Template by its path, but there is no such file"}));
}

// Every file of the shipped content is reachable and sound, and the game loads each of the
// files it loads by path.
TEST(ShippedContentTest, ValidatesCleanAndTheGameLoadsWhatItLoadsByPath) {
  platform::Resources::SetRoot(kContent);
  // Recording starts before the validation, so the final check covers errors logged by it as well
  // as by the two loads.
  LogRecorder log;
  auto errors = platform::ContentValidator::ValidateAll();
  // Turned into text so that a failure prints the problems themselves and not just their number.
  std::vector<std::string> lines;
  for (const auto& e : errors) lines.push_back(e.Line());
  EXPECT_EQ(lines, std::vector<std::string>{});
  EXPECT_NE(StageSettings::Get(), nullptr);
  EXPECT_NE(PuzzleSettings::Get(), nullptr);
  EXPECT_EQ(log.Errors(), std::vector<std::string>{});
  // The root is shared by the whole process, so it is not left on this test's path for the tests
  // that run later.
  platform::Resources::SetRoot("content");
}

}  // namespace
