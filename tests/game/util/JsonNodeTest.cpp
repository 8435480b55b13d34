/*
 * Pins how JsonNode holds a tree whose scalars are kept as text and converted only when read. The
 * tests go from lookups that miss, through typed reads and setters, to parsing, refused input and
 * writing back out. Where logging matters, a recorder catches the lines, so a quiet default can be
 * told from a reported error.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "util/JsonNode.h"

using Quarvendo::Util::JsonNode;

namespace {

TEST(JsonNodeTest, NullTest) {
  poise_test::LogRecorder log;
  EXPECT_TRUE(JsonNode().IsNull());
  EXPECT_TRUE(JsonNode::Parse("null").IsNull());
  JsonNode object = JsonNode::Parse(R"({"a": {"b": "c"}})");
  EXPECT_FALSE(object.IsNull());
  EXPECT_TRUE(object["missing"].IsNull());
  // A missed lookup gives a null node that can itself be indexed, so a chain of names needs no
  // check at each step.
  EXPECT_TRUE(object["a"]["missing"]["deeper"].IsNull());
  EXPECT_TRUE(JsonNode::Text("x")["a"].IsNull());
  EXPECT_FALSE(JsonNode::NewObject().IsNull());
  EXPECT_FALSE(JsonNode::Text("").IsNull());
  // Misses count as ordinary answers and log nothing.
  EXPECT_TRUE(log.lines.empty());
}

// Each row reads one text in four ways, and a read that cannot take the text gives its default.
// "1e3" is 1000 as a float but 0 as an int; 2147483648 is one past the largest int, so it also
// reads as 0 there; 1e300 overflows a float but not a double.
TEST(JsonNodeTest, TypedReadsOfText) {
  struct Case {
    std::string text;
    bool b;
    int i;
    float f;
    double d;
  } cases[] = {
      {"true", true, 0, 0, 0},
      {"False", false, 0, 0, 0},
      {"TRUE", true, 0, 0, 0},
      {"42", false, 42, 42, 42},
      {" -7 ", false, -7, -7, -7},
      {"-1.5", false, 0, -1.5f, -1.5},
      {"1e3", false, 0, 1000, 1000},
      {"2147483648", false, 0, 2147483648.0f, 2147483648.0},
      {"1e300", false, 0, 0, 1e300},
      {"", false, 0, 0, 0},
      {"abc", false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE('"' + c.text + '"');
    JsonNode n = JsonNode::Text(c.text);
    EXPECT_EQ(n.Value(), c.text);
    EXPECT_EQ(n.AsBool(), c.b);
    EXPECT_EQ(n.AsInt(), c.i);
    EXPECT_FLOAT_EQ(n.AsFloat(), c.f);
    EXPECT_DOUBLE_EQ(n.AsDouble(), c.d);
  }
  // The null node and objects read as the defaults.
  for (const JsonNode& n : {JsonNode(), JsonNode::NewObject()}) {
    EXPECT_EQ(n.Value(), "");
    EXPECT_FALSE(n.AsBool());
    EXPECT_EQ(n.AsInt(), 0);
    EXPECT_EQ(n.AsFloat(), 0);
  }
}

TEST(JsonNodeTest, SettersKeepTextInOrder) {
  // Starts as the null node; the first setter turns it into an object.
  JsonNode n;
  n.SetInt("count", 42);
  n.SetBool("on", true);
  n.SetFloat("speed", 0.1f);
  n.SetDouble("ratio", 0.1);
  n.SetText("name", "\xED\x95\x9C");
  JsonNode inner = JsonNode::NewObject();
  inner.SetInt("k", -1);
  n.Set("inner", inner);
  n.SetInt("count", 7);  // replaced where it was
  EXPECT_TRUE(n.IsObject());
  EXPECT_EQ(n.Names(), (std::vector<std::string>{"count", "on", "speed", "ratio", "name", "inner"}));
  // Seven sets leave six children, since the second "count" keeps the first one's place.
  EXPECT_EQ(n.Count(), 6u);
  // The float is written in its own short form, not widened to a double first, which would show
  // extra digits.
  EXPECT_EQ(n["speed"].Value(), "0.1");
  EXPECT_EQ(n["speed"].AsFloat(), 0.1f);
  EXPECT_EQ(n["ratio"].AsDouble(), 0.1);
  EXPECT_EQ(n.ToString(),
            R"({"count":"7","on":"true","speed":"0.1","ratio":"0.1","name":"한","inner":{"k":"-1"}})");
}

TEST(JsonNodeTest, ParsedScalarsBecomeText) {
  JsonNode n = JsonNode::Parse(R"({"n": 5, "u": 18446744073709551615, "b": false, "x": 2.5, "s": "t", "o": {"k": 1}, "l": [1, true]})");
  EXPECT_EQ(n["n"].Value(), "5");
  EXPECT_TRUE(n["n"].IsText());
  // The largest unsigned 64-bit value; a trip through a signed integer or a double would change
  // its digits.
  EXPECT_EQ(n["u"].Value(), "18446744073709551615");
  EXPECT_EQ(n["b"].Value(), "false");
  EXPECT_EQ(n["x"].Value(), "2.5");
  EXPECT_EQ(n["o"]["k"].AsInt(), 1);
  EXPECT_EQ(n["l"].Count(), 2u);
  EXPECT_EQ(n["l"].Value(), "");
  EXPECT_EQ(n["l"].ToString(), R"(["1","true"])");
}

TEST(JsonNodeTest, BadTextGivesTheNullNodeAndOneErrorLine) {
  struct Case {
    const char* name;
    std::string text;
    std::string start;
  } cases[] = {
      {"cut short", "{\"a\": ", "[JsonNode.Parse] level.json: malformed JSON: "},
      {"trailing garbage", "{} x", "[JsonNode.Parse] level.json: malformed JSON: "},
      {"empty", "", "[JsonNode.Parse] level.json: malformed JSON: "},
      {"not UTF-8", "\"\xFF\"", "[JsonNode.Parse] level.json: malformed JSON: "},
      {"number out of range", "[1e400]", "[JsonNode.Parse] level.json: malformed JSON: number overflow"},
      {"too deep", std::string(300, '[') + std::string(300, ']'),
       "[JsonNode.Parse] level.json: nested 300 levels deep; at most 256 are allowed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    poise_test::LogRecorder log;
    EXPECT_TRUE(JsonNode::Parse(c.text, "level.json").IsNull());
    ASSERT_EQ(log.Errors().size(), 1u);
    // Searching from position 0 only makes this a prefix test, leaving the rest of the parser's
    // wording open.
    EXPECT_EQ(log.Errors()[0].rfind(c.start, 0), 0u) << log.Errors()[0];
  }
}

TEST(JsonNodeTest, NamedChildrenOnlyOnObjects) {
  poise_test::LogRecorder log;
  JsonNode text = JsonNode::Text("v");
  text.SetInt("a", 1);
  EXPECT_EQ(log.Errors(), (std::vector<std::string>{"[JsonNode.Set] a text value has no named children: a"}));
  EXPECT_EQ(text.Value(), "v");
  EXPECT_FALSE(text.Has("a"));
}

TEST(JsonNodeTest, TextThatIsNotUtf8IsWrittenReplaced) {
  JsonNode n;
  n.SetText("bad", "a\xFF");
  // The stray byte becomes U+FFFD only in the written JSON; the node keeps the raw bytes.
  EXPECT_EQ(n.ToString(), "{\"bad\":\"a\xEF\xBF\xBD\"}");
  EXPECT_EQ(n["bad"].Value(), "a\xFF");
}

}  // namespace
