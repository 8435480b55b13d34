// The field walks over a small described record with every kind of field, and over a
// component seen through its base class.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/app/Engine.h"
#include "platform/resources/Fields.h"
#include "support/LogCapture.h"
#include "util/ExtensionMethod.h"
#include "util/JsonNode.h"

using namespace platform;
using Quarvendo::Util::ExtensionMethod;
using Quarvendo::Util::JsonNode;

namespace extension_fields_test {

// Exercises three walks over described records: encoding to a JSON node, decoding from one, and
// listing as text. The sample types name their fields in Describe, and the expected results follow
// that list. Tests mostly start from Filled(), hand the record to a walk, then compare fields,
// text and the captured log. The two JSON directions are not symmetrical: encoding writes the
// double and the static field, while decoding leaves both alone. The static field outlives its
// records, so the fixture resets it before each test.
enum class EMood { Calm = 0, Angry = 1, Sleepy = 5 };
// The unnamed parameter only selects this overload by type; its value is ignored. The table is a
// function-local static, so the returned reference stays valid after the call. Numbers 2 to 4 have
// no name, which lets the tests try 3 as an unlisted value.
inline const EnumNameList& EnumNames(EMood) {
  static const EnumNameList names{{"Calm", 0}, {"Angry", 1}, {"Sleepy", 5}};
  return names;
}

struct Record {
  bool Flag = false;
  int Count = 0;
  EMood Mood = EMood::Calm;
  float Speed = 0;
  double Ratio = 0;
  std::string Title;
  Vec3 Offset{};
  Ref<SceneObject> Target;
  // One value for the whole process, not part of a copied Record. A test that changed it would
  // affect later ones without the reset in SetUp.
  static int Shared;
  int _secret = 0;

  // The order of these calls is the order the tests expect in the JSON names and in the listed
  // text, so moving a line changes the expected strings. Static takes a plain pointer, the others
  // a pointer to member.
  static void Describe(Fields<Record>& f) {
    f.Field("Flag", &Record::Flag)
        .Field("Count", &Record::Count)
        .Field("Mood", &Record::Mood)
        .Field("Speed", &Record::Speed)
        .Field("Ratio", &Record::Ratio)
        .Field("Title", &Record::Title)
        .Field("Offset", &Record::Offset)
        .Field("Target", &Record::Target)
        .Static("Shared", &Record::Shared)
        .Private("_secret", &Record::_secret);
  }
};
int Record::Shared = 7;

// A record with a text form of its own.
struct Named {
  int Level = 3;
  // Obj2String uses this text as its heading in place of the type name, and still lists the
  // described fields below it.
  std::string ToString() const { return "Named level " + std::to_string(Level); }
  static void Describe(Fields<Named>& f) { f.Field("Level", &Named::Level); }
};

// Reached through a Component reference in the last test, so its fields can be found only from the
// object's runtime type.
class Gauge : public Component {
 public:
  float Fill = 0;
  int Steps = 0;
  static void Describe(Fields<Gauge>& f) { f.Field("Fill", &Gauge::Fill).Field("Steps", &Gauge::Steps); }
};
POISE_COMPONENT(Gauge);

}  // namespace extension_fields_test

namespace {

using namespace extension_fields_test;

// Every decoded field starts away from its default, so a default written by DecodeTo shows.
Record Filled() {
  // Target and the static Shared are not set here: Target stays empty and Shared keeps the value
  // from SetUp.
  Record r;
  r.Flag = true;
  r.Count = 42;
  r.Mood = EMood::Sleepy;
  // 0.1 has no exact binary form, so the expected text "0.1" also checks that no extra digits are
  // printed.
  r.Speed = 0.1f;
  r.Ratio = 0.25;
  r.Title = "Hello \xEC\x95\x88\xEB\x85\x95";
  r.Offset = {1, 2.5f, 0.1f};
  r._secret = 9;
  return r;
}

class ExtensionMethodFieldsTest : public ::testing::Test {
 protected:
  void SetUp() override { Record::Shared = 7; }
  poise_test::LogRecorder log;
};

TEST_F(ExtensionMethodFieldsTest, EncodeToJsonClassWritesSupportedPublicFieldsAsText) {
  // Filled() returns a temporary; the node is used after it is gone, so it must hold its own
  // texts.
  JsonNode node = ExtensionMethod::EncodeToJsonClass(Filled());
  // Vector, reference and private fields are left out; the static one is written.
  EXPECT_EQ(node.Names(), (std::vector<std::string>{"Flag", "Count", "Mood", "Speed", "Ratio", "Title", "Shared"}));
  // Values are written as quoted text, numbers and booleans included. The enumeration goes out as
  // its number, 5, not as "Sleepy" as in Obj2String.
  EXPECT_EQ(node.ToString(),
            R"({"Flag":"true","Count":"42","Mood":"5","Speed":"0.1","Ratio":"0.25","Title":"Hello 안녕","Shared":"7"})");

  // A title is left out when it is empty or exactly "null". "Null" and a single space differ from
  // both and are written unchanged.
  struct Case {
    std::string title;
    bool written;
  } titles[] = {{"", false}, {"null", false}, {"Null", true}, {" ", true}, {"x", true}};
  for (const auto& c : titles) {
    Record r;
    r.Title = c.title;
    JsonNode n = ExtensionMethod::EncodeToJsonClass(r);
    EXPECT_EQ(n.Has("Title"), c.written) << '"' << c.title << '"';
    if (c.written) {
      EXPECT_EQ(n["Title"].Value(), c.title);
    }
  }
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(ExtensionMethodFieldsTest, DecodeToReadsEachKindByItsRule) {
  // Expected values after decoding over a filled record. A key absent from the JSON expects the
  // default, not the old value: {"Mood":"1"} must turn Count from 42 to 0. Text that cannot be
  // read also gives the default, as with 2147483648, one above the largest 32-bit integer.
  struct Case {
    const char* name;
    const char* json;
    bool flag;
    int count;
    EMood mood;
    float speed;
    std::string title;
  } cases[] = {
      {"texts", R"({"Flag":"true","Count":"-3","Mood":"Angry","Speed":"1.5","Title":"제목"})", true, -3, EMood::Angry,
       1.5f, "제목"},
      {"bare JSON values", R"({"Flag":true,"Count":12,"Mood":5,"Speed":2.25,"Title":"t"})", true, 12, EMood::Sleepy,
       2.25f, "t"},
      {"enumeration by number text", R"({"Mood":"1"})", false, 0, EMood::Angry, 0, ""},
      {"enumeration number outside the names", R"({"Mood":"3"})", false, 0, static_cast<EMood>(3), 0, ""},
      {"unknown enumeration name", R"({"Mood":"Furious"})", false, 0, EMood::Calm, 0, ""},
      {"empty enumeration text", R"({"Mood":""})", false, 0, EMood::Calm, 0, ""},
      {"enumeration names are case-sensitive", R"({"Mood":"angry"})", false, 0, EMood::Calm, 0, ""},
      {"bool texts", R"({"Flag":"TRUE"})", true, 0, EMood::Calm, 0, ""},
      {"a bool that is not one", R"({"Flag":"yes"})", false, 0, EMood::Calm, 0, ""},
      {"integers that are not", R"({"Count":"1.0","Speed":"fast"})", false, 0, EMood::Calm, 0, ""},
      {"integer out of range", R"({"Count":"2147483648"})", false, 0, EMood::Calm, 0, ""},
      {"null children", R"({"Flag":null,"Count":null,"Title":null})", false, 0, EMood::Calm, 0, ""},
      {"missing children read as defaults", R"({})", false, 0, EMood::Calm, 0, ""},
      {"not an object: every child is missing", R"("just text")", false, 0, EMood::Calm, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorder lasts for the whole test, so it is emptied here to tie the log check below to
    // this case alone.
    log.Clear();
    Record r = Filled();
    JsonNode node = JsonNode::Parse(c.json);
    // Parsing must succeed first, because DecodeTo answers false for the null node. A JSON string
    // such as "just text" is not null, so it still decodes, with its children missing.
    ASSERT_FALSE(node.IsNull());
    EXPECT_TRUE(ExtensionMethod::DecodeTo(node, r));
    EXPECT_EQ(r.Flag, c.flag);
    EXPECT_EQ(r.Count, c.count);
    EXPECT_EQ(r.Mood, c.mood);
    EXPECT_FLOAT_EQ(r.Speed, c.speed);
    EXPECT_EQ(r.Title, c.title);
    // Never read back: doubles, other kinds, static and private fields.
    EXPECT_EQ(r.Ratio, 0.25);
    EXPECT_FLOAT_EQ(r.Offset.y, 2.5f);
    EXPECT_EQ(Record::Shared, 7);
    EXPECT_EQ(r._secret, 9);
    EXPECT_TRUE(log.lines.empty());
  }
}

TEST_F(ExtensionMethodFieldsTest, DecodeToIgnoresDoublesStaticsAndPrivatesItIsGiven) {
  Record r = Filled();
  // Here the keys are present with values unlike those in the record, so an unchanged field shows
  // that it was skipped, not merely absent.
  JsonNode node = JsonNode::Parse(R"({"Ratio":"9.5","Shared":"99","_secret":"1","Offset":"[0,0,0]"})");
  EXPECT_TRUE(ExtensionMethod::DecodeTo(node, r));
  EXPECT_EQ(r.Ratio, 0.25);
  EXPECT_EQ(Record::Shared, 7);
  EXPECT_EQ(r._secret, 9);
  EXPECT_FLOAT_EQ(r.Offset.x, 1);
}

TEST_F(ExtensionMethodFieldsTest, DecodeToOfTheNullNodeChangesNothing) {
  Record r = Filled();
  // A default-constructed node is the null node. Decoding stops before writing defaults, so Count
  // stays 42, whereas an empty object {} would set it to 0.
  EXPECT_FALSE(ExtensionMethod::DecodeTo(JsonNode(), r));
  EXPECT_EQ(log.Infos(), (std::vector<std::string>{"Not JsonClass!!!"}));
  EXPECT_TRUE(log.Errors().empty());
  EXPECT_EQ(r.Count, 42);
  EXPECT_EQ(r.Mood, EMood::Sleepy);

  // Text that is not JSON gives the null node (with its own error line) and the same answer.
  log.Clear();
  EXPECT_FALSE(ExtensionMethod::DecodeTo(JsonNode::Parse("{\"Count\": "), r));
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_EQ(log.Infos(), (std::vector<std::string>{"Not JsonClass!!!"}));
  EXPECT_EQ(r.Count, 42);
}

TEST_F(ExtensionMethodFieldsTest, EncodeThenDecodeKeepsWhatDecodeReads) {
  const Record original = Filled();
  Record copy;
  // The copy starts from defaults, so a field that matches the original must have travelled
  // through the JSON.
  ASSERT_TRUE(ExtensionMethod::DecodeTo(ExtensionMethod::EncodeToJsonClass(original), copy));
  EXPECT_EQ(copy.Flag, original.Flag);
  EXPECT_EQ(copy.Count, original.Count);
  EXPECT_EQ(copy.Mood, original.Mood);
  EXPECT_EQ(copy.Speed, original.Speed);  // the float's text reads back exactly
  EXPECT_EQ(copy.Title, original.Title);
  EXPECT_EQ(copy.Ratio, 0.0);             // written, but not read back
}

TEST_F(ExtensionMethodFieldsTest, Obj2StringListsPublicFields) {
  // The heading is the qualified type name, then one Name:value line per public field, each ended
  // by a newline. Unlike the JSON form, this one shows the vector and the empty reference.
  EXPECT_EQ(ExtensionMethod::Obj2String(Filled()),
            u"extension_fields_test::Record\n"
            u"Flag:true\n"
            u"Count:42\n"
            u"Mood:Sleepy\n"
            u"Speed:0.1\n"
            u"Ratio:0.25\n"
            u"Title:Hello \uC548\uB155\n"
            u"Offset:[1,2.5,0.1]\n"
            u"Target:\n"
            u"Shared:7\n");
  Record unnamed;
  // 3 has no entry in EnumNames, so the number is printed instead. The newlines in the searched
  // text make it match a whole line.
  unnamed.Mood = static_cast<EMood>(3);
  EXPECT_NE(ExtensionMethod::Obj2String(unnamed).find(u"\nMood:3\n"), std::u16string::npos);
  EXPECT_EQ(ExtensionMethod::Obj2String(Named{}), u"Named level 3\nLevel:3\n");
  // The typed null pointer gives empty text without even a heading, and an object without members
  // as JSON.
  const Record* none = nullptr;
  EXPECT_EQ(ExtensionMethod::Obj2String(none), u"");
  EXPECT_EQ(ExtensionMethod::EncodeToJsonClass(none).ToString(), "{}");
}

TEST_F(ExtensionMethodFieldsTest, ReferencesShowTheirTargetsName) {
  // Declared before the record, so it is destroyed after it and the scene outlives the reference.
  Engine engine;
  Record r;
  r.Target = engine.ActiveScene().CreateObject("\xEB\xAA\xA9\xED\x91\x9C");
  EXPECT_NE(ExtensionMethod::Obj2String(r).find(u"\nTarget:\uBAA9\uD45C\n"), std::u16string::npos);
}

// Through a base-class reference the walks still see the component's own fields.
TEST_F(ExtensionMethodFieldsTest, RuntimeTypeOfAComponent) {
  Engine engine;
  Gauge* gauge = engine.ActiveScene().CreateObject("gauge")->AddComponent<Gauge>();
  Component& asBase = *gauge;
  EXPECT_TRUE(ExtensionMethod::DecodeTo(JsonNode::Parse(R"({"Fill":"0.75","Steps":"4"})"), asBase));
  // 0.75 is exact in binary, so plain equality is enough.
  EXPECT_EQ(gauge->Fill, 0.75f);
  EXPECT_EQ(gauge->Steps, 4);
  EXPECT_EQ(ExtensionMethod::Obj2String(asBase), u"extension_fields_test::Gauge\nFill:0.75\nSteps:4\n");
  EXPECT_EQ(ExtensionMethod::EncodeToJsonClass(asBase).ToString(), R"({"Fill":"0.75","Steps":"4"})");
}

}  // namespace
