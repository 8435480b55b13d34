/*
 * Turns JSON text into a tree whose numbers and booleans are strings, and builds, reads and writes
 * such trees. Parse checks the nesting, parses, then converts the scalars; the typed setters
 * convert their value first and all go through Set. The typed accessors therefore handle strings
 * alone and parse them on each call. Lookups hand out copies, so a changed child must be Set again
 * to reach its parent.
 */
#include "util/JsonNode.h"

#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/resources/Json.h"
#include "util/NumberText.h"

namespace Quarvendo::Util {

namespace {

using Json = nlohmann::ordered_json;

// Scalars become their text form so that every value of the model is text.
void ScalarsToText(Json& j) {
  switch (j.type()) {
    case Json::value_t::object:
    case Json::value_t::array:
      // The recursion goes as deep as the input is nested, which Parse has limited beforehand.
      for (Json& child : j) ScalarsToText(child);
      break;
    case Json::value_t::boolean: j = j.get<bool>() ? "true" : "false"; break;
    case Json::value_t::number_integer: j = std::to_string(j.get<int64_t>()); break;
    // Kept apart from the signed case so that values above the int64_t maximum, such as
    // 18446744073709551615, keep their digits.
    case Json::value_t::number_unsigned: j = std::to_string(j.get<uint64_t>()); break;
    case Json::value_t::number_float: j = DoubleText(j.get<double>()); break;
    // Strings are already text, and a JSON null stays null.
    default: break;
  }
}

// Folds ASCII letters only, so the result does not depend on the locale.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

JsonNode JsonNode::NewObject() { return JsonNode(Json::object()); }

JsonNode JsonNode::Text(std::string value) { return JsonNode(Json(std::move(value))); }

JsonNode JsonNode::Parse(std::string_view json, std::string_view source) {
  // Measured on the raw text, before the parser and the recursive ScalarsToText get to work on it.
  const int depth = platform::JsonNestingDepth(json);
  if (depth > platform::kMaxJsonDepth) {
    platform::Log::Errorf("[JsonNode.Parse] {}: nested {} levels deep; at most {} are allowed", source, depth,
                          platform::kMaxJsonDepth);
    return {};
  }
  Json parsed;
  try {
    parsed = Json::parse(json.begin(), json.end());
  } catch (const nlohmann::json::exception& e) {
    // The library reports through exceptions; it stops here.
    std::string what = e.what();
    // The library's messages open with a bracketed exception id; the cut drops it together with
    // the "] " and keeps the readable part.
    auto close = what.find("] ");
    if (close != std::string::npos) what = what.substr(close + 2);
    platform::Log::Errorf("[JsonNode.Parse] {}: malformed JSON: {}", source, what);
    return {};
  }
  ScalarsToText(parsed);
  return JsonNode(std::move(parsed));
}

// True also for a child stored as null, which operator[] cannot tell from a missing one.
bool JsonNode::Has(std::string_view name) const { return _json.is_object() && _json.contains(name); }

JsonNode JsonNode::operator[](std::string_view name) const {
  if (!_json.is_object()) return {};
  auto it = _json.find(name);
  if (it == _json.end()) return {};
  return JsonNode(*it);
}

std::vector<std::string> JsonNode::Names() const {
  std::vector<std::string> names;
  if (_json.is_object())
    for (auto it = _json.begin(); it != _json.end(); ++it) names.push_back(it.key());
  return names;
}

// The library reports size 1 for a string, hence the type test: a text node counts 0.
size_t JsonNode::Count() const { return _json.is_object() || _json.is_array() ? _json.size() : 0; }

void JsonNode::Set(std::string_view name, JsonNode child) {
  if (_json.is_null()) _json = Json::object();
  if (!_json.is_object()) {
    platform::Log::Errorf("[JsonNode.Set] a {} has no named children: {}", _json.is_string() ? "text value" : "list",
                          name);
    return;
  }
  // A name already present gets the new value and keeps its place in the order.
  _json[std::string(name)] = std::move(child._json);
}

void JsonNode::SetBool(std::string_view name, bool value) { Set(name, Text(value ? "true" : "false")); }

void JsonNode::SetInt(std::string_view name, int value) { Set(name, Text(std::to_string(value))); }

void JsonNode::SetFloat(std::string_view name, float value) { Set(name, Text(FloatText(value))); }

void JsonNode::SetDouble(std::string_view name, double value) { Set(name, Text(DoubleText(value))); }

void JsonNode::SetText(std::string_view name, std::string value) { Set(name, Text(std::move(value))); }

std::string JsonNode::Value() const { return _json.is_string() ? _json.get<std::string>() : std::string(); }

// The type test must come first, because get_ref throws when the value is not a string.
bool JsonNode::AsBool() const { return _json.is_string() && EqualsIgnoringCase(_json.get_ref<const std::string&>(), "true"); }

int JsonNode::AsInt() const {
  if (!_json.is_string()) return 0;
  // The whole text must be an int in range: " 12 " gives 12, while "1.5" stops at the point and
  // "3000000000" exceeds 32 bits, so both give 0.
  return ParseInt32Text(_json.get_ref<const std::string&>()).value_or(0);
}

float JsonNode::AsFloat() const {
  if (!_json.is_string()) return 0;
  return ParseFloatText(_json.get_ref<const std::string&>()).value_or(0.0f);
}

double JsonNode::AsDouble() const {
  if (!_json.is_string()) return 0;
  return ParseDoubleText(_json.get_ref<const std::string&>()).value_or(0.0);
}

// Numbers and booleans come out quoted, as they are stored: after SetInt("hp", 5) the text is
// {"hp":"5"}.
std::string JsonNode::ToString() const { return _json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

}  // namespace Quarvendo::Util
