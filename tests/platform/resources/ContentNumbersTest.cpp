// Numbers in content: a JSON error of any kind is one error line naming the file (with line
// and column), and a number that does not fit the field it is read into is refused with
// the file and the field, never narrowed to infinity or wrapped.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/app/Engine.h"
#include "platform/app/SceneCatalog.h"
#include "platform/math/Curve.h"
#include "platform/resources/Fields.h"
#include "platform/resources/Json.h"
#include "platform/resources/ObjectBuilder.h"
#include "platform/resources/Resources.h"
#include "support/LogCapture.h"
#include "support/TempContent.h"

using namespace platform;

namespace content_numbers_test {

// The gap at 1 is deliberate: a number between two valid values must still be refused.
enum class ETide { Low = 0, High = 2 };
// The unnamed parameter only selects the overload for this enum. The list is built once, on the
// first call, and shared by reference.
inline const EnumNameList& EnumNames(ETide) {
  static const EnumNameList names{{"Low", 0}, {"High", 2}};
  return names;
}

// One field for each kind of number a component can read here: float, double, int, enum, and
// numbers nested in a vector, a curve and a list, where the error must also name the element.
class Gauge : public Component {
 public:
  float Level = 1;
  double Precise = 1;
  int Count = 1;
  ETide Tide = ETide::Low;
  Vec3 Where{1, 1, 1};
  Curve Shape;
  std::vector<int> Ids;
  // The names given here are the JSON keys and also what the error paths end in, such as
  // root.components[0].Level, so renaming one means changing the expected texts below.
  static void Describe(Fields<Gauge>& f) {
    f.Field("Level", &Gauge::Level)
        .Field("Precise", &Gauge::Precise)
        .Field("Count", &Gauge::Count)
        .Field("Tide", &Gauge::Tide)
        .Field("Where", &Gauge::Where)
        .Field("Shape", &Gauge::Shape)
        .Field("Ids", &Gauge::Ids);
  }
};
POISE_COMPONENT(Gauge);

// The counterpart of Gauge for a file loaded on its own through Resources, which names its type
// with "$type".
class GaugeSettings : public SettingsAsset {
 public:
  float Level = 1;
  static void Describe(Fields<GaugeSettings>& f) { f.Field("Level", &GaugeSettings::Level); }
};
POISE_TYPE(GaugeSettings);

}  // namespace content_numbers_test

namespace {

using namespace content_numbers_test;
using poise_test::ErrorLines;
using poise_test::TempContent;

// Expects the parse to fail and returns what it reported. It uses EXPECT because a fatal ASSERT
// cannot be used in a function that returns a value.
std::vector<ContentError> ParseErrors(const std::string& text) {
  std::vector<ContentError> errors;
  LoadContext ctx("numbers.json", &errors);
  EXPECT_FALSE(ParseJson(text, ctx).has_value()) << text;
  return errors;
}

TEST(ContentNumbersTest, EveryJsonErrorIsOneLineWithItsPlace) {
  ErrorLines quiet;
  struct Case {
    const char* text;
    const char* says;
  } cases[] = {
      {"{\"a\": 1e400}", "number overflow parsing '1e400' at line 1, column 7"},
      {"{\n  \"a\": [0,\n    -1e400]\n}", "number overflow parsing '-1e400' at line 3, column 5"},
      {"[1, 2", "line 1, column 6"},
      {"{\"a\": \"\xff\"}", "line 1, column 8"},
      {"", "line 1, column 1"},
  };
  // Columns count from 1, and for an overflow they point at the number's first character: in {"a":
  // 1e400} six characters come before it, giving column 7. Input that stops early is reported just
  // past its end, so the five characters of [1, 2 give column 6.
  for (const auto& c : cases) {
    std::vector<ContentError> errors;
    // The call is made inside the macro so that an exception escaping from the parser fails the
    // test with the text that caused it.
    ASSERT_NO_THROW(errors = ParseErrors(c.text)) << c.text;
    ASSERT_EQ(errors.size(), 1u) << c.text;
    EXPECT_EQ(errors[0].file, "numbers.json");
    EXPECT_NE(errors[0].message.find("malformed JSON: "), std::string::npos) << errors[0].message;
    EXPECT_NE(errors[0].message.find(c.says), std::string::npos) << c.text << " gave: " << errors[0].message;
  }
}

TEST(ContentNumbersTest, AnOverflowingNumberFailsEachContentLoadCleanly) {
  TempContent content;
  ErrorLines errors;
  content.Write("Big.json", R"({"$type": "GaugeSettings", "Level": 1e400})");
  content.Write("Scenes/Big.json", R"({"objects": [{"name": "a", "position": [-1e400, 0, 0]}]})");
  // 1e400 is too large even for a double, so the file fails while it is parsed, whichever type is
  // asked for: the same file gives null both as settings and as a template.
  EXPECT_EQ(Resources::Load<GaugeSettings>("Big"), nullptr);
  EXPECT_EQ(Resources::Load<Template>("Big"), nullptr);
  Engine engine;
  EXPECT_FALSE(SceneCatalog::LoadInto(engine.ActiveScene(), "Scenes/Big"));
  EXPECT_TRUE(errors.Contains("Big.json: (file): malformed JSON: number overflow parsing '1e400'"));
  EXPECT_TRUE(errors.Contains("Scenes/Big.json: (file): malformed JSON: number overflow parsing '-1e400'"));
}

// Each row: a component field's JSON and the error its load must give (empty: it loads).
TEST(ContentNumbersTest, NumbersThatDoNotFitTheirFieldAreRefused) {
  // The numbers are picked so that a careless conversion would look valid. 4294967297 is 2^32 + 1
  // and would wrap to 1, 18446744073709551615 would wrap to -1, and 4294967296 would wrap to 0,
  // which is Low. 3.4e38 is just below the largest float, and both ends of the int range must
  // load.
  struct Case {
    const char* fields;
    const char* error;
  } cases[] = {
      {R"("Level": 3.4e38)", ""},
      {R"("Level": 1e39)", "root.components[0].Level: 1e+39 is beyond the range of a float"},
      {R"("Level": -1e39)", "root.components[0].Level: -1e+39 is beyond the range of a float"},
      {R"("Precise": 1e300)", ""},
      {R"("Count": 2147483647)", ""},
      {R"("Count": -2147483648)", ""},
      {R"("Count": 2147483648)", "root.components[0].Count: 2147483648 is beyond the range of a 32-bit integer"},
      {R"("Count": 4294967297)", "root.components[0].Count: 4294967297 is beyond the range of a 32-bit integer"},
      {R"("Count": 18446744073709551615)",
       "root.components[0].Count: 18446744073709551615 is beyond the range of a 32-bit integer"},
      {R"("Ids": [1, 4294967297])", "root.components[0].Ids[1]: 4294967297 is beyond the range of a 32-bit integer"},
      {R"("Tide": 2)", ""},
      {R"("Tide": "High")", ""},
      {R"("Tide": 1)", "root.components[0].Tide: 1 is not a value of"},
      {R"("Tide": "7")", "root.components[0].Tide: \"7\" is not a value of"},
      {R"("Tide": 4294967296)", "root.components[0].Tide: 4294967296 is not a value of"},
      {R"("Where": [0, 1e39, 0])", "root.components[0].Where[1]: 1e+39 is beyond the range of a float"},
      {R"("Shape": [{"time": 0, "value": 1e39}])", "root.components[0].Shape[0].value: 1e+39 is beyond the range of a float"},
      {R"("Shape": [{"time": -1e39, "value": 0}])", "root.components[0].Shape[0].time: -1e+39 is beyond the range of a float"},
  };
  for (const auto& c : cases) {
    std::string text = std::string(R"({"name": "g", "components": [{"type": "Gauge", )") + c.fields + "}]}";
    std::vector<ContentError> errors;
    LoadContext ctx("gauge.json", &errors);
    ErrorLines quiet;
    auto json = ParseJson(text, ctx);
    ASSERT_TRUE(json) << text;
    Engine engine;
    BuildObject(engine.ActiveScene(), *json, ctx, nullptr, "root");
    // Has to come before the errors are counted, so that work put off while building can still add
    // its own.
    ctx.ResolveDeferred();
    // A row without an expected error must load with no error at all, so the checks for a refusal
    // are skipped.
    if (c.error[0] == '\0') {
      EXPECT_TRUE(errors.empty()) << c.fields << " gave: " << (errors.empty() ? "" : errors[0].Line());
      continue;
    }
    // Exactly one: a refused number must not set off further errors.
    ASSERT_EQ(errors.size(), 1u) << c.fields;
    // Looks for a part of the line, because the file name comes first and some expected texts stop
    // before the end of the message.
    EXPECT_NE(errors[0].Line().find(c.error), std::string::npos) << c.fields << " gave: " << errors[0].Line();
  }
}

TEST(ContentNumbersTest, ALayerNumberIsNeverWrapped) {
  Engine engine;
  // The first two would wrap to 1 and -1 in 32 bits, and the last two lie just outside either end
  // of 0..31.
  for (const char* layer : {"4294967297", "18446744073709551615", "-1", "32"}) {
    std::vector<ContentError> errors;
    LoadContext ctx("layer.json", &errors);
    ErrorLines quiet;
    auto json = ParseJson(std::string(R"({"name": "a", "layer": )") + layer + "}", ctx);
    ASSERT_TRUE(json);
    SceneObject* o = BuildObject(engine.ActiveScene(), *json, ctx, nullptr, "root");
    ASSERT_NE(o, nullptr);
    // A bad layer does not stop the object from being built; it stays on layer 0.
    EXPECT_EQ(o->Layer(), 0) << layer;
    ASSERT_EQ(errors.size(), 1u) << layer;
    EXPECT_EQ(errors[0].field, "root.layer");
    // The message must repeat the number as it was written, which a value already wrapped could
    // not do.
    EXPECT_NE(errors[0].message.find(std::string(layer) + " is outside 0..31"), std::string::npos) << errors[0].message;
  }
}

}  // namespace
