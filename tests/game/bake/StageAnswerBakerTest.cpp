// The stage answer baker: the shipped stages hold exactly what it measures and renders (so
// their answers agree with their arrangements, and a rerun changes no byte); it measures
// in the score calculator's sense, from each object's main model to its linked object's;
// and it refuses, with the file and the field, what it cannot measure.
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "bake/CanonicalJson.h"
#include "bake/StageAnswerBaker.h"
#include "platform/render/PictureIo.h"
#include "stage/StageSettings.h"
#include "tests/game/stage/StageTestSupport.h"

namespace {

using nlohmann::json;

// Reads in binary so that equal strings mean equal bytes on disk, with no line ending translated.
// A file that cannot be opened gives an empty string.
std::string Bytes(const std::filesystem::path& f) {
  std::ifstream in(f, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test works on its own content folder, and the baker calls take no folder of their own, so
// the fixture steers them through the resource root.
class StageAnswerBakerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Resources::SetRoot(content.Root());
  }
  // The root is shared by the whole process, so it goes back to the shipped content while the
  // content member still exists; later tests then don't look into this test's folder.
  void TearDown() override {
    platform::Resources::SetRoot(gametest::kContent);
  }
  // Throws on a missing or malformed file, which fails the test. Plain json sorts its keys by
  // name, so the file's own key order is lost here.
  json Read(const std::string& rel) { return json::parse(std::ifstream(content.Root() / rel)); }
  // Returns a reference into doc, so changes made through it land in the document. Without a
  // BalancingStage component it falls back to doc itself.
  static json& StageOf(json& doc) {
    for (json& c : doc["components"])
      if (c["type"] == "BalancingStage") return c;
    return doc;
  }
  // The pointer leads into doc and holds only while its children array is not resized; null when
  // no child has the id.
  static json* Child(json& doc, const std::string& id) {
    for (json& c : doc["children"])
      if (c.value("id", "") == id) return &c;
    return nullptr;
  }

  stagetest::StageContent content;
  gametest::LogRecorder log;
};

TEST_F(StageAnswerBakerTest, ShippedStagesAreWhatTheBakerMeasuresAndRendersAndARerunChangesNothing) {
  // Only the pictures are removed, so each must be written anew, while the templates stay and must
  // be found already right.
  std::filesystem::remove_all(content.Root() / "Stage/Answers");
  std::vector<bake::StageBakeResult> first, second;
  ASSERT_TRUE(bake::StageAnswerBaker::BakeAll(&first)) << ::testing::PrintToString(log.Errors());
  std::set<int> baked;
  for (const auto& r : first) {
    SCOPED_TRACE(r.stageId);
    baked.insert(r.stageId);
    // The same relative path under the shipped content, so that the result in the test's folder is
    // compared with its shipped counterpart.
    std::filesystem::path shipped = gametest::kContent / std::filesystem::relative(r.templateFile, content.Root());
    EXPECT_FALSE(r.templateWritten) << shipped << " is not what the baker measures: run `poise --bake-all`";
    EXPECT_EQ(Bytes(r.templateFile), Bytes(shipped));
    EXPECT_TRUE(r.pictureWritten);
    std::filesystem::path picture = gametest::kContent / std::filesystem::relative(r.pictureFile, content.Root());
    EXPECT_EQ(Bytes(r.pictureFile), Bytes(picture)) << picture << " is not what the baker renders";
    std::string error;
    auto decoded = platform::DecodePngFile(r.pictureFile, &error);
    ASSERT_NE(decoded, nullptr) << error;
    EXPECT_EQ(decoded->Width(), bake::StageAnswerBaker::kAnswerSize);
    EXPECT_EQ(decoded->Height(), bake::StageAnswerBaker::kAnswerSize);
  }
  for (int id : StageSettings::Get()->StageIds()) EXPECT_TRUE(baked.count(id)) << "listed stage " << id;
  EXPECT_TRUE(baked.count(900) && baked.count(901)) << "the test stages";
  // The second run meets the first one's output, so any value or formatting that does not come out
  // the same twice shows up as a write.
  ASSERT_TRUE(bake::StageAnswerBaker::BakeAll(&second));
  for (const auto& r : second) EXPECT_FALSE(r.templateWritten || r.pictureWritten) << r.stageId << " changed on a rerun";
}

// Stage 901 rearranged: the left box turned and moved off the plank, the plank moved. The
// link is measured from the box's main model to the plank's; an answer without a link
// loses stale link fields; fields come in declared order.
TEST_F(StageAnswerBakerTest, AnswersAreMeasuredFromTheArrangementTheTemplateHolds) {
  json doc = Read("Stage/Stage_901.json");
  StageOf(doc)["_id"] = 950;
  // Taken out so that the baker has to add the field itself; its value and its place in the record
  // are both checked below.
  StageOf(doc).erase("_answerIcon");
  json& answers = StageOf(doc)["_answers"];
  // A wrong length on a linked answer: it must be measured over, not kept. The link fields given
  // to answer 1 next have no link behind them and must go.
  answers[0]["LengthForLinkedObject"] = 99;
  answers[1]["AngleNormalForLInkedObject"] = {1, 0, 0};
  answers[1]["LengthForLinkedObject"] = 5;
  answers[2].erase("AnswerPosition");
  answers[2]["AnswerIndex"] = 2;  // moved to the end of the record
  *Child(doc, "boxL") = {{"template", "Objects/Box"}, {"name", "BoxLeft"}, {"id", "boxL"},
                         {"position", {-2, 4, 30}}, {"rotation", {0, 0, -30}}};
  (*Child(doc, "plank"))["position"] = {0.5, 2, 30};
  // Sorted keys put "type" behind the underscored names in the written file, so the order found on
  // the stage record after baking is the baker's doing.
  content.Write("Stage/Stage_950.json", doc.dump(2));

  bake::StageBakeResult r;
  ASSERT_TRUE(bake::StageAnswerBaker::BakeStage(950, &r)) << ::testing::PrintToString(log.Errors());
  EXPECT_TRUE(r.templateWritten);
  EXPECT_TRUE(r.pictureWritten);
  // Read keeping the order the file has.
  auto baked = nlohmann::ordered_json::parse(std::ifstream(content.Root() / "Stage/Stage_950.json"));
  const nlohmann::ordered_json* found = nullptr;
  for (const auto& c : baked["components"])
    if (c["type"] == "BalancingStage") found = &c;
  ASSERT_NE(found, nullptr);
  const nlohmann::ordered_json& stage = *found;
  EXPECT_EQ(stage["_answerIcon"], "Stage/Answers/Stage_950");
  const json& a = stage["_answers"];
  using ojson = nlohmann::ordered_json;
  EXPECT_EQ(a[0]["AnswerPosition"], ojson({-2, 4, 30}));
  EXPECT_EQ(a[0]["AnswerRotationZ"], 330) << "-30 as 0 up to 360";
  // Plank minus box: (0.5, 2) - (-2, 4) = (2.5, -2). The box's turn of -30 does not enter into it.
  EXPECT_EQ(a[0]["AngleForLinkedObject"], ojson({2.5, -2, 0}));
  // The same offset divided by its length: 2.5 / 3.2016 = 0.7809 and -2 / 3.2016 = -0.6247.
  EXPECT_EQ(a[0]["AngleNormalForLInkedObject"], ojson({0.7809, -0.6247, 0}));
  // The square root of 2.5² + 2² = 10.25 is 3.20156, kept to four decimals; the 99 put in above is
  // gone.
  EXPECT_EQ(a[0]["LengthForLinkedObject"], 3.2016);
  EXPECT_FALSE(a[1].contains("AngleNormalForLInkedObject")) << "no link, no link measures";
  EXPECT_FALSE(a[1].contains("LengthForLinkedObject"));
  // The position erased above is filled in again from where the plank was moved to.
  EXPECT_EQ(a[2]["AnswerPosition"], ojson({0.5, 2, 30}));
  EXPECT_EQ(a[2].begin().key(), "AnswerIndex") << "declared order";
  // Keys in declared order on the stage too: _answerIcon right after _id.
  auto key = stage.begin();
  // The postfix step hands back the entry before moving on, so the three checks read the first
  // three keys in turn.
  EXPECT_EQ((key++).key(), "type");
  EXPECT_EQ((key++).key(), "_id");
  EXPECT_EQ((key++).key(), "_answerIcon");

  // Scored where the template holds them, the objects meet every answer.
  stagetest::StageRig rig(content.Root());
  BalancingStage* loaded = rig.Load(950);
  ASSERT_NE(loaded, nullptr);
  BalancingScoreCalculator calculator;
  // The calculator is given pointers to both lists, so they are named locals that live until the
  // score is read.
  auto objects = loaded->BalancingObjects();
  auto list = loaded->Answers();
  calculator.Init(&objects, &list);
  // A full score is 1; the tolerance leaves room for measures rounded to four decimals.
  EXPECT_NEAR(calculator.GetScoreNormal(), 1, 1e-3f);

  // A rerun writes nothing: the canonical form is stable.
  bake::StageBakeResult again;
  ASSERT_TRUE(bake::StageAnswerBaker::BakeStage(950, &again));
  EXPECT_FALSE(again.templateWritten || again.pictureWritten);
}

TEST_F(StageAnswerBakerTest, WhatCannotBeMeasuredIsRefusedWithTheFileAndFieldAndNothingIsWritten) {
  struct Case {
    const char* what;
    // Breaks one thing in the stage record of an otherwise good template.
    std::function<void(json& stage)> change;
    std::string error;
  } cases[] = {
      {"an answer naming no object", [](json& s) { s["_answers"][1].erase("Balancingobject"); },
       "Stage_950.json: _answers[1].Balancingobject: names no balancing object of the stage, so there is nothing to measure"},
      {"a link by id alone", [](json& s) { s["_answers"][0].erase("LinkedBalancingObject"); },
       "Stage_950.json: _answers[0].LinkedBalancingObject: LinkedBalancingObjectId is 2 but no linked object is named to "
       "measure"},
      {"no stage", [](json& s) { s["type"] = "BalancingStageFraming"; },
       "Stage_950.json: components: no BalancingStage component on the template's root"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Read afresh for each case, so one case's damage never reaches the next.
    json doc = Read("Stage/Stage_901.json");
    c.change(StageOf(doc));
    const std::string text = doc.dump(2);
    content.Write("Stage/Stage_950.json", text);
    // A recorder for this case alone, so the count of errors starts from zero; exactly one is
    // expected, and the check stops the test before the first is read from an empty list.
    gametest::LogRecorder errors;
    EXPECT_FALSE(bake::StageAnswerBaker::BakeStage(950));
    ASSERT_EQ(errors.Errors().size(), 1u) << ::testing::PrintToString(errors.Errors());
    EXPECT_NE(errors.Errors()[0].find(c.error), std::string::npos) << errors.Errors()[0];
    // The text was written with two spaces of indent, not the canonical one, so even a rewrite
    // with unchanged values would be noticed.
    EXPECT_EQ(Bytes(content.Root() / "Stage/Stage_950.json"), text);
    EXPECT_FALSE(std::filesystem::exists(content.Root() / "Stage/Answers/Stage_950.png"));
  }
  gametest::LogRecorder errors;
  // No template was ever written for 951, so here the refusal comes from the lookup, not from the
  // measuring.
  EXPECT_FALSE(bake::StageAnswerBaker::BakeStage(951));
  EXPECT_EQ(errors.CountContaining("no stage template Stage/Stage_951 to bake"), 1);
}

// Nesting indents by one space, an array of plain values stays on one line, an array holding
// objects is broken up, and the text ends in a newline. "b" before "a" shows that keys keep their
// given order.
TEST(CanonicalJsonTest, OneKeyPerLinePlainArraysInlineAndMeasuresRounded) {
  nlohmann::ordered_json doc = {{"name", "Stage_1"},
                                {"list", {1, 2.5, "a"}},
                                {"empty", nlohmann::ordered_json::array()},
                                {"none", nlohmann::ordered_json::object()},
                                {"records", {{{"b", 1}, {"a", {true, nullptr}}}}}};
  EXPECT_EQ(bake::CanonicalJson(doc),
            "{\n \"name\": \"Stage_1\",\n \"list\": [1, 2.5, \"a\"],\n \"empty\": [],\n \"none\": {},\n \"records\": [\n"
            "  {\n   \"b\": 1,\n   \"a\": [true, null]\n  }\n ]\n}\n");
  struct Case {
    double value;
    std::string written;
  } cases[] = {{1.23456, "1.2346"}, {-0.00001, "0"}, {2.99999, "3"}, {-1.2000000476837158, "-1.2"}, {30, "30"}};
  // Four decimals at most: 1.23456 becomes 1.2346, a tiny negative becomes 0 without a sign, and
  // whole results lose their fraction. The long -1.2 is what a float holds once widened to double.
  for (const Case& c : cases) EXPECT_EQ(bake::Measured(c.value).dump(), c.written) << c.value;
}

}  // namespace
