// The field walks: dumps of an object's public fields as text or as a JSON object, and
// filling an object from a JSON object. All of them read the one field description that
// content loading uses.
#include <cmath>

#include <fmt/format.h>

#include "platform/core/Log.h"
#include "util/ExtensionMethod.h"
#include "util/NumberText.h"
#include "util/Utf16.h"

namespace Quarvendo::Util {

namespace {

using platform::FieldInfo;
using platform::FieldKind;
using platform::FieldValue;

// Engine values hold floats; their JSON form widens them to doubles, which would print as
// 0.10000000149011612. A number that is exactly a float prints as that float.
std::string NumberText(double d) {
  const auto f = static_cast<float>(d);
  if (std::isfinite(d) && static_cast<double>(f) == d) return FloatText(f);
  return DoubleText(d);
}

std::string JsonForm(const nlohmann::json& j) {
  using Type = nlohmann::json::value_t;
  switch (j.type()) {
    case Type::number_float: return NumberText(j.get<double>());
    case Type::array: {
      std::string out = "[";
      for (size_t i = 0; i < j.size(); ++i) {
        if (i > 0) out += ',';
        out += JsonForm(j[i]);
      }
      out += ']';
      return out;
    }
    case Type::object: {
      std::string out = "{";
      for (auto it = j.begin(); it != j.end(); ++it) {
        if (it != j.begin()) out += ',';
        out += nlohmann::json(it.key()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        out += ':';
        out += JsonForm(it.value());
      }
      out += '}';
      return out;
    }
    default: return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
}

// A value's text form: simple kinds as themselves (enumerations by name when they have
// one), everything else in its authored JSON form, where an absent reference or asset is
// the empty text and a text value is written without quotes.
std::string ValueText(const FieldInfo& f, const void* object) {
  if (f.get) {
    const FieldValue v = f.get(object);
    if (const bool* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    if (const int* i = std::get_if<int>(&v)) {
      if (f.kind == FieldKind::Enum && f.enumNames)
        for (const auto& [name, value] : *f.enumNames)
          if (value == *i) return name;
      return std::to_string(*i);
    }
    if (const float* x = std::get_if<float>(&v)) return FloatText(*x);
    if (const double* d = std::get_if<double>(&v)) return DoubleText(*d);
    if (const std::string* s = std::get_if<std::string>(&v)) return *s;
    return {};
  }
  if (!f.save) return {};
  const nlohmann::json j = f.save(object);
  if (j.is_null()) return {};
  if (j.is_string()) return j.get<std::string>();
  return JsonForm(j);
}

}  // namespace

ExtensionMethod::Text ExtensionMethod::FieldLines(const std::string& ownText, const platform::TypeInfo* type,
                                                  const void* object) {
  std::string out = fmt::format("{}\n", ownText);
  if (type)
    for (const FieldInfo& f : type->fields)
      if (f.isPublic) out += fmt::format("{}:{}\n", f.name, ValueText(f, object));
  return Utf8ToUtf16(out);
}

JsonNode ExtensionMethod::EncodeFields(const platform::TypeInfo* type, const void* object) {
  JsonNode node = JsonNode::NewObject();
  if (!type) return node;
  for (const FieldInfo& f : type->fields) {
    if (!f.isPublic || !f.get) continue;
    const FieldValue v = f.get(object);
    if (const bool* b = std::get_if<bool>(&v)) node.SetBool(f.name, *b);
    else if (const int* i = std::get_if<int>(&v)) node.SetInt(f.name, *i);  // enumerations by number
    else if (const float* x = std::get_if<float>(&v)) node.SetFloat(f.name, *x);
    else if (const double* d = std::get_if<double>(&v)) node.SetDouble(f.name, *d);
    else if (const std::string* s = std::get_if<std::string>(&v); s && !s->empty() && *s != "null")
      node.SetText(f.name, *s);
  }
  return node;
}

bool ExtensionMethod::DecodeFields(const JsonNode& jsonNode, const platform::TypeInfo* type, void* object) {
  if (jsonNode.IsNull()) {
    platform::Log::Info("Not JsonClass!!!");
    return false;
  }
  if (!type) return true;
  for (const FieldInfo& f : type->fields) {
    if (!f.isPublic || f.isStatic || !f.set) continue;
    const JsonNode child = jsonNode[f.name];
    switch (f.kind) {
      case FieldKind::Bool: f.set(object, FieldValue(child.AsBool())); break;
      case FieldKind::Int: f.set(object, FieldValue(child.AsInt())); break;
      case FieldKind::Enum: {
        const std::string text = child.Value();
        int value = 0;
        if (text.empty() || !f.enumNames || !platform::ParseEnumText(*f.enumNames, text, value))
          value = child.AsInt();
        f.set(object, FieldValue(value));
        break;
      }
      case FieldKind::Float: f.set(object, FieldValue(child.AsFloat())); break;
      case FieldKind::String: f.set(object, FieldValue(child.Value())); break;
      case FieldKind::Double:
      case FieldKind::Other: break;
    }
  }
  return true;
}

}  // namespace Quarvendo::Util
