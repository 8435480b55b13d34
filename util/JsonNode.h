#pragma once
// A small JSON object model over nlohmann-json: object nodes with named children kept in
// the order they were set, and values kept as text. Numbers and booleans, whether set
// through a typed setter or read from JSON text, are stored as their text form and read
// back through typed accessors that give the type's default (false, 0, empty) when the
// text does not read as that type. The default node is the null node: what a missing child
// reads as, and what IsNull tests for.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace Quarvendo::Util {

class JsonNode {
 public:
  JsonNode() = default;

  static JsonNode NewObject();
  static JsonNode Text(std::string value);
  // The null node, with one error line naming `source`, when the text is not JSON or is
  // nested too deeply.
  static JsonNode Parse(std::string_view json, std::string_view source = "JSON text");

  bool IsNull() const { return _json.is_null(); }
  bool IsObject() const { return _json.is_object(); }
  bool IsText() const { return _json.is_string(); }

  // Named children.
  bool Has(std::string_view name) const;
  // A copy of the child, or the null node when there is none.
  JsonNode operator[](std::string_view name) const;
  std::vector<std::string> Names() const;
  size_t Count() const;

  // Setting a child turns the null node into an object; a text or array node has no named
  // children, so setting one there is refused with an error line.
  void Set(std::string_view name, JsonNode child);
  void SetBool(std::string_view name, bool value);
  void SetInt(std::string_view name, int value);
  void SetFloat(std::string_view name, float value);
  void SetDouble(std::string_view name, double value);
  void SetText(std::string_view name, std::string value);

  // The stored text; empty for the null node, objects and arrays.
  std::string Value() const;
  // "true" or "false" in any letter case; false otherwise.
  bool AsBool() const;
  int AsInt() const;
  float AsFloat() const;
  double AsDouble() const;

  // Compact JSON; text that is not UTF-8 is written with replacement characters.
  std::string ToString() const;

 private:
  explicit JsonNode(nlohmann::ordered_json json) : _json(std::move(json)) {}

  nlohmann::ordered_json _json;
};

}  // namespace Quarvendo::Util
