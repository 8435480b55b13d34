// Reachability in content validation: from the scenes of scenes.json and the paths loaded
// by code, through every asset field of every file reached, each file checked as the type
// it is reached as; families by pattern, with the paths their code will ask for.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/app/ContentValidator.h"
#include "platform/render/Picture.h"
#include "platform/render/PictureIo.h"
#include "platform/resources/Fields.h"
#include "platform/resources/Resources.h"
#include "platform/resources/Template.h"
#include "support/LogCapture.h"
#include "support/TempContent.h"

using namespace platform;

namespace reach_test {

// A settings type with both kinds of field: Members names assets the validator must follow, while
// Ids is plain data that matters only to the family callback further down.
class Roster : public SettingsAsset {
 public:
  std::vector<std::shared_ptr<Template>> Members;
  std::vector<int> Ids;
  static void Describe(Fields<Roster>& f) { f.Field("Members", &Roster::Members).Field("Ids", &Roster::Ids); }
};
POISE_TYPE(Roster);

// Gives a template or scene one link of each kind: to a picture, to another template and to a
// settings file.
class Badge : public Component {
 public:
  std::shared_ptr<Picture> Icon;
  std::shared_ptr<Template> Next;
  std::shared_ptr<Roster> Team;
  static void Describe(Fields<Badge>& f) {
    f.Field("Icon", &Badge::Icon).Field("Next", &Badge::Next).Field("Team", &Badge::Team);
  }
};
POISE_COMPONENT(Badge);

}  // namespace reach_test

namespace {

using namespace reach_test;

// Each test starts from a faultless tree in which every file has one way in: Scenes/Main names
// T/First, which names Art/Icon and Team, and Team names T/Member. Tests then rewrite single files
// to break or extend that chain.
class ReachTest : public ::testing::Test {
 protected:
  void SetUp() override {
    content.Write("scenes.json", R"({"scenes": ["Scenes/Main"]})");
    content.Write("Scenes/Main.json", R"({"objects": [{"name": "a", "components": [{"type": "Badge", "Next": "T/First"}]}]})");
    content.Write("T/First.json", R"({"name": "First", "components": [{"type": "Badge", "Icon": "Art/Icon", "Team": "Team"}]})");
    content.Write("Team.json", R"({"$type": "Roster", "Members": ["T/Member"], "Ids": [1]})");
    content.Write("T/Member.json", R"({"name": "Member"})");
    std::string error;
    std::filesystem::create_directories(content.Root() / "Art");
    // Four bytes a pixel, so a 2 by 2 picture takes 16. A failed write ends the test here, before
    // it could show up as a missing resource.
    ASSERT_TRUE(WritePng(content.Root() / "Art/Icon.png", Picture(2, 2, std::vector<uint8_t>(16, 255)), &error));
  }
  // Runs the whole validation and returns its lines with the temporary folder cut off the front,
  // so expected texts do not depend on where that folder is. Lines that do not start with the root
  // are kept whole.
  std::vector<std::string> Problems(const std::vector<ContentPath>& declared = {}) {
    std::vector<std::string> out;
    const std::string root = content.Root().generic_string() + "/";
    for (const auto& e : ContentValidator::ValidateAll(declared)) {
      std::string line = e.Line();
      out.push_back(line.rfind(root, 0) == 0 ? line.substr(root.size()) : line);
    }
    return out;
  }
  poise_test::TempContent content;
  poise_test::LogRecorder log;
};

TEST_F(ReachTest, EveryFileNamedByAFieldOfAReachedFileIsReachedInTurn) {
  EXPECT_EQ(Problems(), std::vector<std::string>{}) << "scene → template → picture, settings → template";
  // A fault deep down is found, named by its own file.
  content.Write("T/Member.json", R"({"name": "Member", "components": [{"type": "Badge", "Icon": "Art/None"}]})");
  // The comparison is with the full list, so it also proves that the files higher up the chain are
  // not blamed for the fault.
  EXPECT_EQ(Problems(), (std::vector<std::string>{"T/Member.json: root.components[0].Icon: no resource at \"Art/None\""}));
}

// A template instance inside another file reaches its template, whose own faults are told
// once, under its own name.
TEST_F(ReachTest, NestedTemplateInstancesReachTheirTemplates) {
  // T/Part is reached only through the "template" key of a child, not through a component field.
  content.Write("T/Member.json", R"({"name": "Member", "children": [{"template": "T/Part", "name": "P"}]})");
  content.Write("T/Part.json", R"({"name": "Part", "components": [{"type": "Badge", "Icon": "Art/Icon"}]})");
  EXPECT_EQ(Problems(), std::vector<std::string>{});
  content.Write("T/Part.json", R"({"name": "Part", "components": [{"type": "Badge", "Icon": 7}]})");
  EXPECT_EQ(Problems(), (std::vector<std::string>{
                            "T/Part.json: root.components[0].Icon: expected a resource path, found an integer"}));
}

// Templates that include each other through another (A -> B -> A) are told, as one that
// includes itself is: the game refuses to build either. Each file says it for itself.
TEST_F(ReachTest, TemplatesThatIncludeEachOtherAreTold) {
  content.Write("T/Member.json", R"({"name": "Member", "children": [{"template": "T/Loop", "name": "L"}]})");
  content.Write("T/Loop.json", R"({"name": "Loop", "children": [{"template": "T/Member", "name": "M"}]})");
  std::vector<std::string> problems = Problems();
  ASSERT_EQ(problems.size(), 2u) << ::testing::PrintToString(problems);
  const std::string member = (content.Root() / "T/Member.json").string(), loop = (content.Root() / "T/Loop.json").string();
  EXPECT_EQ(problems[0].rfind("T/Loop.json: ", 0), 0u) << problems[0];
  EXPECT_NE(problems[0].find("the template includes itself (" + loop + " -> " + member + " -> " + loop + ")"),
            std::string::npos)
      << problems[0];
  EXPECT_EQ(problems[1].rfind("T/Member.json: ", 0), 0u) << problems[1];
  EXPECT_NE(problems[1].find("the template includes itself (" + member + " -> " + loop + " -> " + member + ")"),
            std::string::npos)
      << problems[1];
  // One that includes itself directly, as before; the file with an instance of it cannot be
  // built either.
  content.Write("T/Loop.json", R"({"name": "Loop", "children": [{"template": "T/Loop", "name": "M"}]})");
  problems = Problems();
  ASSERT_EQ(problems.size(), 2u) << ::testing::PrintToString(problems);
  EXPECT_EQ(problems[0].rfind("T/Loop.json: root.children[0].template: the template includes itself (" + loop + " -> " +
                                  loop + ")",
                              0),
            0u)
      << problems[0];
  EXPECT_EQ(problems[1].rfind("T/Member.json: " + loop + ": root.children[0].template: the template includes itself", 0),
            0u)
      << problems[1];
}

TEST_F(ReachTest, AFileReachedAsAnotherTypeIsCheckedAsThatType) {
  // The scene's field wants a template; the file is a settings file.
  content.Write("Scenes/Main.json", R"({"objects": [{"name": "a", "components": [{"type": "Badge", "Next": "Team"}]}]})");
  // The ending shared by the lines of files that nothing reaches.
  const std::string nothing =
      ": (file): nothing loads this file: no scene of scenes.json, no path the game loads by code and no field of a "
      "file that is loaded names it";
  // With the scene naming Team instead, T/First loses its only link, and Art/Icon with it.
  // Team.json is read as a template, so its settings keys are unknown and its Members are not
  // followed, which leaves T/Member unreached too.
  EXPECT_EQ(Problems(), (std::vector<std::string>{"Art/Icon.png" + nothing, "T/First.json" + nothing,
                                                  "T/Member.json" + nothing, "Team.json: root.$type: unknown object key",
                                                  "Team.json: root.Ids: unknown object key",
                                                  "Team.json: root.Members: unknown object key"}));
}

TEST_F(ReachTest, PathsLoadedByCodeAndFamiliesReachTheirFiles) {
  // Holds no "$type": the type comes from the declared Path<Roster>.
  content.Write("Code/Tuning.json", R"({"Ids": [2]})");
  // The id list does not ask for Level_01, but it matches the family's pattern. That is enough to
  // reach it and, through its Icon, Art/Level.
  content.Write("Levels/Level_01.json", R"({"name": "L1", "components": [{"type": "Badge", "Icon": "Art/Level"}]})");
  content.Write("Levels/Level_02.json", R"({"name": "L2"})");
  // In the same folder but outside the pattern, so it is the one file reported.
  content.Write("Levels/Notes.json", R"({"name": "N"})");
  std::string error;
  ASSERT_TRUE(WritePng(content.Root() / "Art/Level.png", Picture(1, 1, std::vector<uint8_t>(4, 255)), &error));
  const std::vector<ContentPath> declared = {
      ContentPaths::Path<Roster>("Code/Tuning"),
      // The code asks for the levels of the ids in Code/Tuning.
      ContentPaths::Family<Template>("Levels/Level_[0-9]{2}",
                                     [] {
                                       std::vector<std::string> paths;
                                       // Id 2 becomes "Levels/Level_02"; the fixed "0" suits
                                       // one-digit ids, as the pattern wants exactly two digits.
                                       // If the settings cannot be loaded, the callback asks for
                                       // no paths.
                                       if (auto r = Resources::Load<Roster>("Code/Tuning"))
                                         for (int id : r->Ids) paths.push_back("Levels/Level_0" + std::to_string(id));
                                       return paths;
                                     }),
  };
  EXPECT_EQ(Problems(declared), (std::vector<std::string>{
                                    "Levels/Notes.json: (file): nothing loads this file: no scene of scenes.json, no "
                                    "path the game loads by code and no field of a file that is loaded names it"}));
  content.Write("Code/Tuning.json", R"({"Ids": [2, 3]})");
  // Id 3 now asks for a level that was not written. A path the callback returns must exist,
  // whereas a file that merely matches the pattern is optional.
  EXPECT_EQ(Problems(declared)[0],
            "Levels/Level_03.json: (file): the game loads this Template by its path, but there is no such file");
  // A path loaded by code that is missing is a problem; so is its type refusing the file.
  std::filesystem::remove(content.Root() / "Code/Tuning.json");
  auto problems = Problems(declared);
  // Stops the test before the first element is read from an empty list.
  ASSERT_FALSE(problems.empty());
  EXPECT_EQ(problems[0], "Code/Tuning.json: (file): file not found");
}

TEST(ContentPathsTest, DeclarationsThatCanNeverMatchAreRefused) {
  poise_test::ErrorLines errors;
  // The list of declarations is shared by the whole program, so the test compares sizes and does
  // not expect it to be empty.
  size_t before = ContentPaths::All().size();
  ContentPaths::Declare<Roster>("../outside");
  // The bracket is never closed, so the pattern is not a valid regular expression.
  ContentPaths::DeclareFamily<Template>("Stage/Stage_[0-9");
  EXPECT_EQ(ContentPaths::All().size(), before);
  ASSERT_EQ(errors.lines.size(), 2u);
  EXPECT_NE(errors.lines[0].find("[ContentPaths.Declare] \"../outside\""), std::string::npos) << errors.lines[0];
  EXPECT_NE(errors.lines[1].find("[ContentPaths.DeclareFamily] pattern \"Stage/Stage_[0-9\""), std::string::npos)
      << errors.lines[1];
  // The pattern must cover the whole path: two digits are too few for {3,}, and neither a trailing
  // "/x" nor a leading "Old/" is let through.
  ContentPath family = ContentPaths::Family<Template>("Stage/Stage_[0-9]{3,}");
  EXPECT_TRUE(family.Matches("Stage/Stage_001"));
  EXPECT_TRUE(family.Matches("Stage/Stage_1234"));
  EXPECT_FALSE(family.Matches("Stage/Stage_01"));
  EXPECT_FALSE(family.Matches("Stage/Stage_001/x"));
  EXPECT_FALSE(family.Matches("Old/Stage/Stage_001"));
}

}  // namespace
