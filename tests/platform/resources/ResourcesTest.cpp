/*
 * Tests loading of JSON content: path checks, parsing and file limits, building objects with
 * components, cloning, loading of templates and settings, and validation of a whole content
 * folder. A component and a settings asset declared here describe their fields so that the loaders
 * can fill them. Tests that go through Resources first create a folder of their own and point the
 * process-wide root at it, so what they write there is what a load by path finds. Failures are
 * observed as collected error entries or captured log lines, whose field paths and texts are
 * compared.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/app/ContentValidator.h"
#include "platform/app/Engine.h"
#include "platform/core/Log.h"
#include "platform/resources/Fields.h"
#include "platform/resources/Json.h"
#include "platform/resources/ObjectBuilder.h"
#include "platform/resources/Resources.h"
#include "support/FileFaults.h"
#include "support/LogCapture.h"
#include "support/TempFiles.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

enum class EMood { Calm = 0, Angry = 1 };
// The unnamed argument only selects this overload by its type. The table is static so that the
// returned reference stays valid after the call.
const EnumNameList& EnumNames(EMood) {
  static const EnumNameList n{{"Calm", 0}, {"Angry", 1}};
  return n;
}

class Linker : public Component {
 public:
  // A refused value leaves this default in place: a test below gives "fast" and still reads 1.
  float Speed = 1;
  EMood Mood = EMood::Calm;
  Ref<SceneObject> Target;
  Ref<Linker> Peer;
  std::vector<Ref<SceneObject>> Group;
  std::shared_ptr<Template> Spawn;
  // The strings are the JSON keys. A key that is not described, such as "Nope" in a test below, is
  // reported as an error.
  static void Describe(Fields<Linker>& f) {
    f.Field("Speed", &Linker::Speed)
        .Field("Mood", &Linker::Mood)
        .Field("Target", &Linker::Target)
        .Field("Peer", &Linker::Peer)
        .Field("Group", &Linker::Group)
        .Field("Spawn", &Linker::Spawn);
  }
};
POISE_COMPONENT(Linker);

class TuningAsset : public SettingsAsset {
 public:
  std::vector<int> Ids;
  float Gain = 0;
  static void Describe(Fields<TuningAsset>& f) { f.Field("Ids", &TuningAsset::Ids).Field("Gain", &TuningAsset::Gain); }
  // Returning false makes the load give null; the error is added separately so that the log says
  // why. The field name passed to Error ends up in the line, as in "Tuning.json: Ids: the list
  // must not be empty".
  bool Validate(LoadContext& ctx) override {
    if (Ids.empty()) ctx.Error("Ids", "the list must not be empty");
    return !Ids.empty();
  }
};
POISE_TYPE(TuningAsset);

// A content folder of its own per test.
class ContentFolder {
 public:
  // Must be constructed inside a running test, since current_test_info() is null elsewhere. The
  // seed and the test name together make up the folder name.
  ContentFolder() {
    _root = fs::temp_directory_path() / ("poise-res-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Leftovers of an earlier run with the same seed and test name would be found where a test
    // expects a missing file.
    fs::remove_all(_root);
    fs::create_directories(_root);
    Resources::SetRoot(_root);
  }
  // The root is shared by the whole process, so it is set back before the folder goes. Two of
  // these alive at once would replace each other's root.
  ~ContentFolder() {
    Resources::SetRoot("content");
    fs::remove_all(_root);
  }
  // An output stream does not create folders, so the parents are made first. Writing the same path
  // again replaces the file, and the temporary stream is closed by the end of the statement, so a
  // load that follows reads the full text.
  void Write(const std::string& rel, const std::string& text) {
    fs::create_directories((_root / rel).parent_path());
    std::ofstream(_root / rel, std::ios::binary) << text;
  }

 private:
  fs::path _root;
};

using poise_test::ErrorLines;

TEST(ResourcePathTest, RefusesPathsThatLeaveTheRoot) {
  // A ".." segment is refused even where the path would end up inside the root, as in
  // "Stage/../x". Empty segments, "." and backslashes are refused as well, not normalised.
  struct Case {
    const char* path;
    bool ok;
  } cases[] = {{"Stage/Stage_001", true}, {"a", true},         {"../etc/passwd", false}, {"Stage/../x", false},
               {"/etc/passwd", false},    {"Stage\\x", false}, {"", false},              {"a//b", false},
               {"C:/x", false},           {"./a", false},      {"a/", false}};
  for (const auto& c : cases) EXPECT_EQ(Resources::IsValidPath(c.path), c.ok) << c.path;
  // A refused path gives an empty file path, so callers have to check for that before opening
  // anything.
  EXPECT_TRUE(Resources::FileFor("../x", ".json").empty());
}

TEST(JsonTest, ReportsLineAndColumnAndRefusesDeepNesting) {
  std::vector<ContentError> errors;
  LoadContext ctx("broken.json", &errors);
  EXPECT_FALSE(ParseJson("{\n  \"a\": 1,\n  \"b\": \n}", ctx));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].Line().find("broken.json"), std::string::npos);
  EXPECT_NE(errors[0].message.find("line 4, column 1"), std::string::npos) << errors[0].message;
  // These brackets are never closed either, so the check for "at most 256" shows that the depth
  // limit was the reason given, not the early end of the text.
  std::string deep(100000, '[');
  EXPECT_FALSE(ParseJson(deep, ctx));
  EXPECT_NE(errors.back().message.find("at most 256"), std::string::npos);
  // Brackets inside a string do not count: the object is level 1, and the two arrays of "a" are
  // levels 2 and 3.
  EXPECT_EQ(JsonNestingDepth(R"({"s": "[[[[", "a": [[1]]})"), 3);
}

// A content file is read only when it is a regular file of a sane size: a huge one is refused
// before it is read (a 200 MB file cost gigabytes), a named pipe is not taken for missing
// and does not block, and each error line names the file and what was wrong.
TEST(JsonTest, ContentFilesAreBoundedAndOnlyRegularFiles) {
  testsupport::TempDir dir;
  using testsupport::FileFaultKind;
  struct Case {
    const char* name;
    // Puts the case's fault at the given path; the "missing" case leaves the path empty.
    std::function<void(const fs::path&)> plant;
    const char* says;
  } cases[] = {
      {"missing", [](const fs::path&) {}, "file not found"},
      {"fifo", [](const fs::path& f) { testsupport::PlantFileFault(f, FileFaultKind::Fifo); }, "refused, it is a named pipe"},
      {"folder", [](const fs::path& f) { testsupport::PlantFileFault(f, FileFaultKind::Folder); }, "refused, it is a folder"},
      {"device", [](const fs::path& f) { testsupport::PlantFileFault(f, FileFaultKind::DeviceLink); }, "refused, it is a device"},
      {"huge", [](const fs::path& f) { testsupport::PlantFileFault(f, FileFaultKind::Huge, uintmax_t{200} << 20); },
       "refused, it is 209715200 bytes, more than the 4194304 allowed"},
      {"just over", [&](const fs::path& f) { dir.Write(f.filename().string(), std::string(kMaxJsonFileBytes + 1, ' ')); },
       "more than the 4194304 allowed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir.Path() / (std::string(c.name) + ".json");
    c.plant(file);
    std::vector<ContentError> errors;
    LoadContext ctx(file.filename().string(), &errors);
    EXPECT_FALSE(ReadJsonFile(file, ctx));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].message.find(c.says), std::string::npos) << errors[0].message;
    // Compares two truth values, so it fails both when another fault is called "not found" and
    // when the missing file is not.
    EXPECT_EQ(errors[0].message.find("not found") != std::string::npos, std::string(c.name) == "missing");
    EXPECT_NE(errors[0].Line().find(file.filename().string()), std::string::npos) << errors[0].Line();
  }
  // At the limit it is read (and here found to be no JSON document at all).
  const fs::path at = dir.Write("at.json", "[" + std::string(kMaxJsonFileBytes - 2, ' ') + "]");
  std::vector<ContentError> errors;
  LoadContext ctx("at.json", &errors);
  auto json = ReadJsonFile(at, ctx);
  // One bracket, the limit less two spaces and one bracket add up to exactly the limit, so the
  // bound itself is allowed and only one byte more is refused.
  ASSERT_TRUE(json) << (errors.empty() ? "" : errors[0].message);
  EXPECT_TRUE(json->is_array());
}

TEST(ObjectBuilderTest, BadComponentsAndFieldsEachGiveALineAndLoadingGoesOn) {
  std::vector<ContentError> errors;
  LoadContext ctx("bad.json", &errors);
  Engine engine;
  auto doc = nlohmann::json::parse(R"({"name": "root", "id": "root", "bogus": 1, "components": [
      {"type": "NoSuchThing"},
      {"type": "Linker", "Speed": "fast", "Mood": "Sleepy", "Nope": 3, "Target": "ghost", "Peer": "root"}]})");
  SceneObject* o = BuildObject(engine.ActiveScene(), doc, ctx, nullptr, "root");
  // References by id are settled after the tree is built, which lets "Peer" name the very object
  // its component sits on. The unknown id "ghost" is therefore reported last.
  ctx.ResolveDeferred();
  ASSERT_NE(o, nullptr);
  std::vector<std::string> fields;
  for (auto& e : errors) fields.push_back(e.field);
  // nlohmann::json keeps object keys sorted, so the errors come as Mood, Nope, Speed although the
  // document has Speed first.
  EXPECT_EQ(fields, (std::vector<std::string>{"root.bogus", "root.components[0].type", "root.components[1].Mood",
                                              "root.components[1].Nope", "root.components[1].Speed",
                                              "root.components[1].Target"}));
  auto* l = o->GetComponent<Linker>();
  ASSERT_NE(l, nullptr) << "the good parts still load";
  // The document gives an object id, but the field refers to a component, so the reference leads
  // to the Linker on that object.
  EXPECT_EQ(l->Peer.Get(), l);
  EXPECT_FLOAT_EQ(l->Speed, 1);
}

TEST(ObjectBuilderTest, CloneRemapsReferencesInsideTheTreeOnly) {
  Engine engine;
  Scene& scene = engine.ActiveScene();
  SceneObject* outside = scene.CreateObject("outside");
  SceneObject* root = scene.CreateObject("root");
  SceneObject* kid = scene.CreateObject("kid", &root->Node());
  auto* a = root->AddComponent<Linker>();
  auto* b = kid->AddComponent<Linker>();
  a->Target = kid;
  a->Peer = b;
  // One target lies inside the cloned tree and one beside it, so whether to remap has to be
  // decided for each element of the list.
  a->Group = {kid, outside};
  a->Mood = EMood::Angry;
  b->Target = outside;
  SceneObject* copy = Clone(*root, scene);
  auto* ca = copy->GetComponent<Linker>();
  // The copied child is reached through the copy's own node, so the checks below compare against
  // it and not against the original kid.
  SceneObject* ckid = &copy->Node().Child(0)->Object();
  auto* cb = ckid->GetComponent<Linker>();
  EXPECT_EQ(ca->Target.Get(), ckid);
  EXPECT_EQ(ca->Peer.Get(), cb);
  EXPECT_EQ(ca->Group[0].Get(), ckid);
  EXPECT_EQ(ca->Group[1].Get(), outside);
  EXPECT_EQ(cb->Target.Get(), outside);
  EXPECT_EQ(ca->Mood, EMood::Angry);
}

TEST(ResourcesTest, SettingsLoadValidateAndRetryAfterAFailure) {
  ContentFolder content;
  ErrorLines errors;
  EXPECT_EQ(Resources::Load<TuningAsset>("Tuning"), nullptr);
  EXPECT_TRUE(errors.Contains("Tuning.json: (file): file not found"));
  // The failed load above must not be remembered: the same path is read again once the file
  // exists.
  content.Write("Tuning.json", R"({"$type": "TuningAsset", "Ids": [], "Gain": 2})");
  EXPECT_EQ(Resources::Load<TuningAsset>("Tuning"), nullptr) << "an empty list is refused";
  EXPECT_TRUE(errors.Contains("Tuning.json: Ids: the list must not be empty"));
  // One wrong element refuses the whole asset, unlike a component field, which keeps its default
  // while the rest loads. The error names the element by its zero-based index.
  content.Write("Tuning.json", R"({"$type": "TuningAsset", "Ids": [1, "two"], "Gain": 2})");
  EXPECT_EQ(Resources::Load<TuningAsset>("Tuning"), nullptr);
  EXPECT_TRUE(errors.Contains("Tuning.json: Ids[1]: expected a 32-bit integer, found a string"));
  content.Write("Tuning.json", R"({"$type": "TuningAsset", "Ids": [4, 5], "Gain": 2})");
  auto t = Resources::Load<TuningAsset>("Tuning");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Ids, (std::vector<int>{4, 5}));
  EXPECT_EQ(Resources::Load<TuningAsset>("Tuning"), t) << "cached once loaded";
  // Lines from the earlier failures are still in the capture, so silence is measured as an
  // unchanged count.
  size_t before = errors.lines.size();
  EXPECT_EQ(Resources::TryLoad<Template>("Missing/Thing"), nullptr);
  EXPECT_EQ(errors.lines.size(), before) << "TryLoad is quiet about a missing file";
  EXPECT_EQ(Resources::Load<Template>("../Tuning"), nullptr);
  EXPECT_TRUE(errors.Contains("refused"));
}

TEST(ResourcesTest, TemplateFieldsLoadByPath) {
  ContentFolder content;
  content.Write("Things/Box.json", R"({"name": "Box"})");
  // A template field is written as a content path, relative to the root and without ".json".
  content.Write("Things/Spawner.json", R"({"name": "S", "components": [{"type": "Linker", "Spawn": "Things/Box"}]})");
  Engine engine;
  auto spawner = Resources::Load<Template>("Things/Spawner");
  ASSERT_NE(spawner, nullptr);
  SceneObject* s = Instantiate(*spawner, engine.ActiveScene());
  auto* l = s->GetComponent<Linker>();
  ASSERT_NE(l->Spawn, nullptr);
  EXPECT_EQ(Instantiate(*l->Spawn, engine.ActiveScene())->Name(), "Box");
}

TEST(ContentValidatorTest, ReportsEveryBrokenFileAndPassesSoundOnes) {
  ContentFolder content;
  ErrorLines quiet;
  // The scene "Broken/Ref" is named only here and not in the declared list, so its error below
  // shows that the validator also follows this file.
  content.Write("scenes.json", R"({"scenes": ["Scenes/Good", "Broken/Ref"]})");
  content.Write("Scenes/Good.json", R"({"objects": [{"name": "a", "components": [{"type": "Linker", "Speed": 2}]}]})");
  const std::vector<ContentPath> declared = {ContentPaths::Path<Template>("Broken/Syntax"),
                                             ContentPaths::Path<Template>("Broken/Type"),
                                             ContentPaths::Path<TuningAsset>("Broken/Settings")};
  content.Write("Broken/Ref.json", R"({"objects": []})");
  content.Write("Broken/Syntax.json", R"({"name": "s"})");
  content.Write("Broken/Type.json", R"({"name": "t"})");
  content.Write("Broken/Settings.json", R"({"$type": "TuningAsset", "Ids": [1]})");
  // All files are sound at first, under the names that are later overwritten with broken text. The
  // second pass must report what is on disk then, not what this pass has read.
  EXPECT_TRUE(ContentValidator::ValidateAll(declared).empty());
  content.Write("Broken/Syntax.json", "{ \"name\": ");
  content.Write("Broken/Type.json", R"({"name": "x", "components": [{"type": "Linker", "Speed": true}]})");
  content.Write("Broken/Settings.json", R"({"$type": "TuningAsset", "Ids": []})");
  content.Write("Broken/Ref.json", R"({"objects": [{"name": "x", "components": [{"type": "Linker", "Target": "nope"}]}]})");
  auto errors = ContentValidator::ValidateAll(declared);
  std::vector<std::string> lines;
  for (auto& e : errors) lines.push_back(e.Line());
  // Four files are broken with one error each; the sound scene adds no line.
  ASSERT_EQ(lines.size(), 4u) << ::testing::PrintToString(lines);
  // The lines come in order of file name, not of declaration: Broken/Settings is declared last but
  // reported second.
  EXPECT_NE(lines[0].find("Broken/Ref.json: objects[0].components[0].Target: reference to unknown object id \"nope\""),
            std::string::npos);
  EXPECT_NE(lines[1].find("Broken/Settings.json: Ids: "), std::string::npos);
  EXPECT_NE(lines[2].find("Broken/Syntax.json: (file): malformed JSON"), std::string::npos);
  EXPECT_NE(lines[3].find("Broken/Type.json: root.components[0].Speed: expected a finite number"), std::string::npos);
}

}  // namespace
