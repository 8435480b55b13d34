#include "platform/resources/FieldTraits.h"

#include <charconv>

namespace platform {

bool ParseEnumText(const EnumNameList& names, const std::string& text, int& out) {
  for (auto& [name, value] : names)
    if (name == text) {
      out = value;
      return true;
    }
  int v = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (!text.empty() && *first == '+') ++first;
  auto [ptr, ec] = std::from_chars(first, last, v);
  if (ec != std::errc() || ptr != last || first == last) return false;
  out = v;
  return true;
}

const char* JsonTypeName(const nlohmann::json& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::object: return "an object";
    case nlohmann::json::value_t::array: return "an array";
    case nlohmann::json::value_t::string: return "a string";
    case nlohmann::json::value_t::boolean: return "a boolean";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return "an integer";
    case nlohmann::json::value_t::number_float: return "a number";
    default: return "another value";
  }
}

bool ParseColorText(const std::string& text, Color& out) {
  if (text.size() != 7 && text.size() != 9) return false;
  if (text[0] != '#') return false;
  uint32_t v = 0;
  auto [ptr, ec] = std::from_chars(text.data() + 1, text.data() + text.size(), v, 16);
  if (ec != std::errc() || ptr != text.data() + text.size()) return false;
  if (text.size() == 7) {
    out = Color::FromRgb(v);
  } else {
    out = Color::FromRgb(v >> 8, (v & 0xff) / 255.0f);
  }
  return true;
}

void FieldTraits<Curve>::Load(Curve& out, const nlohmann::json& v, LoadContext& ctx, const std::string& path) {
  if (!v.is_array()) {
    detail::WrongType(ctx, path, "an array of keyframes", v);
    return;
  }
  std::vector<Keyframe> keys;
  for (size_t i = 0; i < v.size(); ++i) {
    const auto& k = v[i];
    std::string kp = fmt::format("{}[{}]", path, i);
    if (!k.is_object() || !k.contains("time") || !k.contains("value")) {
      ctx.Error(kp, "a keyframe needs \"time\" and \"value\"");
      continue;
    }
    Keyframe key;
    bool ok = true;
    auto num = [&](const char* name, float& dst) {
      if (!k.contains(name)) return;
      const auto& n = k[name];
      if (!n.is_number() || !std::isfinite(n.get<double>())) {
        detail::WrongType(ctx, kp + "." + name, "a finite number", n);
        ok = false;
        return;
      }
      dst = n.get<float>();
    };
    num("time", key.time);
    num("value", key.value);
    num("in", key.inTangent);
    num("out", key.outTangent);
    if (ok) keys.push_back(key);
  }
  out = Curve(std::move(keys));
}

nlohmann::json FieldTraits<Curve>::Save(const Curve& c) {
  nlohmann::json a = nlohmann::json::array();
  for (const Keyframe& k : c.Keys())
    a.push_back({{"time", k.time}, {"value", k.value}, {"in", k.inTangent}, {"out", k.outTangent}});
  return a;
}

}  // namespace platform
