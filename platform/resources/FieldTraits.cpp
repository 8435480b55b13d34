/*
 * Turns JSON values into field values with checks, and writes them back. Numbers and enumerations
 * go through the shared helpers in detail, which test the JSON type, then the range, and assign
 * last. A value that does not fit is reported to the LoadContext under its path, such as
 * "offset[1]", and the field keeps what it had, so loading can go on and report further errors.
 * Curves differ: a bad keyframe is dropped and the rest are taken.
 */
#include "platform/resources/FieldTraits.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

namespace platform {

// Names are tried before numbers, so a name made of digits wins over its numeric reading. `out` is
// written only on success.
bool ParseEnumText(const EnumNameList& names, const std::string& text, int& out) {
  for (auto& [name, value] : names)
    if (name == text) {
      out = value;
      return true;
    }
  int v = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // from_chars accepts a leading minus but no plus, so "+7" is read from the 7.
  if (!text.empty() && *first == '+') ++first;
  auto [ptr, ec] = std::from_chars(first, last, v);
  // The whole text must be used up: "3x" stops at the x and fails, and "3000000000" fails because
  // it overflows an int.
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
    // The parser stores 5 as unsigned and -5 as signed, a difference that would mean nothing in an
    // error line.
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return "an integer";
    case nlohmann::json::value_t::number_float: return "a number";
    default: return "another value";
  }
}

bool ParseColorText(const std::string& text, Color& out) {
  // The length check ensures that text[0] exists and limits the digits to eight, which is as many
  // as a uint32_t holds.
  if (text.size() != 7 && text.size() != 9) return false;
  if (text[0] != '#') return false;
  uint32_t v = 0;
  auto [ptr, ec] = std::from_chars(text.data() + 1, text.data() + text.size(), v, 16);
  if (ec != std::errc() || ptr != text.data() + text.size()) return false;
  if (text.size() == 7) {
    out = Color::FromRgb(v);
  } else {
    // "#FF800080" reads as 0xFF800080: the shift leaves the colour 0xFF8000, and the low byte 0x80
    // gives an alpha of 128 / 255, about 0.5.
    out = Color::FromRgb(v >> 8, (v & 0xff) / 255.0f);
  }
  return true;
}

namespace detail {

void WrongType(LoadContext& ctx, const std::string& path, const char* expected, const nlohmann::json& v) {
  ctx.Error(path, fmt::format("expected {}, found {}", expected, JsonTypeName(v)));
}

bool JsonIsNull(const nlohmann::json& v) { return v.is_null(); }

bool JsonArraySize(const nlohmann::json& v, size_t& size) {
  if (!v.is_array()) return false;
  size = v.size();
  return true;
}

// The index is not checked here: it must be below the size that JsonArraySize gave.
const nlohmann::json& JsonElement(const nlohmann::json& array, size_t index) { return array[index]; }

bool JsonText(const nlohmann::json& v, std::string& out) {
  if (!v.is_string()) return false;
  out = v.get<std::string>();
  return true;
}

void SetJsonNull(nlohmann::json& out) { out = nullptr; }
void SetJsonText(nlohmann::json& out, const std::string& text) { out = text; }
void SetJsonArray(nlohmann::json& out) { out = nlohmann::json::array(); }
void SetJsonObject(nlohmann::json& out) { out = nlohmann::json::object(); }
nlohmann::json& JsonMember(nlohmann::json& object, const std::string& key) { return object[key]; }

// The returned reference holds until the next append, which may move the elements, so fill each
// one before adding another.
nlohmann::json& AppendJson(nlohmann::json& array) {
  array.push_back(nullptr);
  return array.back();
}

// The number as the author wrote it, for error lines: integers exactly, others as the
// shortest text that reads back.
std::string NumberText(const nlohmann::json& v) { return v.dump(); }

bool LoadFloat(const nlohmann::json& v, float& out, LoadContext& ctx, const std::string& path) {
  if (!v.is_number()) {
    WrongType(ctx, path, "a finite number", v);
    return false;
  }
  // Reading as a double first lets the range be tested before narrowing: 1e39 is finite here but
  // above the largest float, about 3.4e38.
  const double d = v.get<double>();
  if (!std::isfinite(d)) {
    WrongType(ctx, path, "a finite number", v);
    return false;
  }
  // Narrowing past the largest float would give infinity without a word.
  if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
    ctx.Error(path, fmt::format("{} is beyond the range of a float", NumberText(v)));
    return false;
  }
  out = static_cast<float>(d);
  return true;
}

bool LoadInt32(const nlohmann::json& v, int& out, LoadContext& ctx, const std::string& path) {
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
  // Unsigned values are read as unsigned: 2^64 - 1 must not pass as -1.
  bool inRange = false;
  // is_number_integer is true for unsigned values as well, so this test has to come first. A
  // number written 3.0 is stored as floating point and is refused by the last branch, although it
  // is whole.
  if (v.is_number_unsigned()) {
    inRange = v.get<uint64_t>() <= static_cast<uint64_t>(kMax);
  } else if (v.is_number_integer()) {
    const int64_t i = v.get<int64_t>();
    inRange = i >= kMin && i <= kMax;
  } else {
    WrongType(ctx, path, "a 32-bit integer", v);
    return false;
  }
  if (!inRange) {
    ctx.Error(path, fmt::format("{} is beyond the range of a 32-bit integer", NumberText(v)));
    return false;
  }
  out = static_cast<int>(v.get<int64_t>());
  return true;
}

bool LoadEnum(const EnumNameList& names, const std::string& typeName, const nlohmann::json& v, int& out,
              LoadContext& ctx, const std::string& path) {
  // ParseEnumText lets any number through, so its result is checked against the list too. With
  // Calm = 0 and Angry = 1, the values 1, "1" and "Angry" all give 1, while 7 and "7" are
  // reported.
  auto listed = [&](int64_t value) {
    for (const auto& entry : names)
      if (entry.second == value) return true;
    return false;
  };
  if (v.is_number_integer()) {  // unsigned ones too
    const bool fits = v.is_number_unsigned() ? v.get<uint64_t>() <= static_cast<uint64_t>(INT32_MAX)
                                             : v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX;
    // `fits` guards the conversion: without it 2^64 - 1 would turn into -1 and could match an
    // enumeration that lists -1.
    if (fits && listed(v.get<int64_t>())) {
      out = static_cast<int>(v.get<int64_t>());
      return true;
    }
    ctx.Error(path, fmt::format("{} is not a value of {}", NumberText(v), typeName));
    return false;
  }
  if (v.is_string()) {
    int value = 0;
    if (ParseEnumText(names, v.get<std::string>(), value) && listed(value)) {
      out = value;
      return true;
    }
    ctx.Error(path, fmt::format("\"{}\" is not a value of {}", v.get<std::string>(), typeName));
    return false;
  }
  WrongType(ctx, path, "an enumeration name or number", v);
  return false;
}

// When several names share a value the first listed is written; it loads back as the same number.
void SaveEnum(const EnumNameList& names, int value, nlohmann::json& out) {
  for (auto& [name, v] : names)
    if (v == value) {
      out = name;
      return;
    }
  out = value;
}

// An array of n numbers that each fit a float; each bad element is named by its index.
bool LoadFloats(const nlohmann::json& v, float* out, size_t n, LoadContext& ctx, const std::string& path,
                const char* expected) {
  if (!v.is_array() || v.size() != n) {
    WrongType(ctx, path, expected, v);
    return false;
  }
  bool ok = true;
  // LoadFloat stands before `&& ok` so that it still runs after a failure and each bad element
  // gets its own error. Good elements are written even when the result is false, so callers pass a
  // scratch array and copy it only on true.
  for (size_t i = 0; i < n; ++i) ok = LoadFloat(v[i], out[i], ctx, fmt::format("{}[{}]", path, i)) && ok;
  return ok;
}

}  // namespace detail

void FieldTraits<bool>::Load(bool& out, const nlohmann::json& v, LoadContext& ctx, const std::string& path) {
  // There is no conversion from numbers: 0 and 1 are reported, not read as false and true.
  if (v.is_boolean()) out = v.get<bool>();
  else detail::WrongType(ctx, path, "a boolean", v);
}
void FieldTraits<bool>::Save(const bool& v, nlohmann::json& out) { out = v; }

void FieldTraits<int>::Load(int& out, const nlohmann::json& v, LoadContext& ctx, const std::string& path) {
  detail::LoadInt32(v, out, ctx, path);
}
void FieldTraits<int>::Save(const int& v, nlohmann::json& out) { out = v; }

void FieldTraits<float>::Load(float& out, const nlohmann::json& v, LoadContext& ctx, const std::string& path) {
  detail::LoadFloat(v, out, ctx, path);
}
void FieldTraits<float>::Save(const float& v, nlohmann::json& out) { out = v; }

void FieldTraits<double>::Load(double& out, const nlohmann::json& v, LoadContext& ctx, const std::string& path) {
  // The parser refuses numbers beyond a double, so every number here is finite.
  if (v.is_number() && std::isfinite(v.get<double>())) out = v.get<double>();
  else detail::WrongType(ctx, path, "a finite number", v);
}
void FieldTraits<double>::Save(const double& v, nlohmann::json& out) { out = v; }

void FieldTraits<std::string>::Load(std::string& out, const nlohmann::json& v, LoadContext& ctx,
                                    const std::string& path) {
  if (v.is_string()) out = v.get<std::string>();
  else if (v.is_null()) out.clear();
  else detail::WrongType(ctx, path, "a string", v);
}
void FieldTraits<std::string>::Save(const std::string& v, nlohmann::json& out) { out = v; }

void FieldTraits<Vec2>::Load(Vec2& out, const nlohmann::json& v, LoadContext& ctx, const std::string& path) {
  float f[2];
  if (detail::LoadFloats(v, f, 2, ctx, path, "an array of 2 finite numbers")) out = {f[0], f[1]};
}
void FieldTraits<Vec2>::Save(const Vec2& v, nlohmann::json& out) { out = {v.x, v.y}; }

void FieldTraits<Vec3>::Load(Vec3& out, const nlohmann::json& v, LoadContext& ctx, const std::string& path) {
  float f[3];
  if (detail::LoadFloats(v, f, 3, ctx, path, "an array of 3 finite numbers")) out = {f[0], f[1], f[2]};
}
void FieldTraits<Vec3>::Save(const Vec3& v, nlohmann::json& out) { out = {v.x, v.y, v.z}; }

void FieldTraits<Quat>::Load(Quat& out, const nlohmann::json& v, LoadContext& ctx, const std::string& path) {
  float f[3];
  // The angles pass through `f`, so one bad element leaves the whole old rotation in place.
  if (detail::LoadFloats(v, f, 3, ctx, path, "Euler degrees [x, y, z]")) out = Quat::FromEuler(f[0], f[1], f[2]);
}
void FieldTraits<Quat>::Save(const Quat& q, nlohmann::json& out) {
  Vec3 e = q.Euler();
  out = {e.x, e.y, e.z};
}

void FieldTraits<Color>::Load(Color& out, const nlohmann::json& v, LoadContext& ctx, const std::string& path) {
  static const char* const kExpected = "a colour \"#RRGGBB\" or [r, g, b, a]";
  // Text that is not a colour falls past the array case to the WrongType at the end, with `out`
  // untouched.
  if (v.is_string() && ParseColorText(v.get<std::string>(), out)) return;
  if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
    // Alpha starts at 1, so [r, g, b] gives an opaque colour; a fourth element overwrites it.
    float f[4] = {1, 1, 1, 1};
    if (detail::LoadFloats(v, f, v.size(), ctx, path, kExpected)) out = {f[0], f[1], f[2], f[3]};
    return;
  }
  detail::WrongType(ctx, path, kExpected, v);
}
void FieldTraits<Color>::Save(const Color& c, nlohmann::json& out) { out = {c.r, c.g, c.b, c.a}; }

void FieldTraits<Curve>::Load(Curve& out, const nlohmann::json& v, LoadContext& ctx, const std::string& path) {
  if (!v.is_array()) {
    detail::WrongType(ctx, path, "an array of keyframes", v);
    return;
  }
  // Keys are gathered apart from `out`, which is replaced once at the end.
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
      // A missing "in" or "out" keeps the default from Keyframe. A bad number clears `ok`, yet the
      // members after it are still read and reported, under paths like "curve[2].time".
      if (k.contains(name)) ok = detail::LoadFloat(k[name], dst, ctx, kp + "." + name) && ok;
    };
    num("time", key.time);
    num("value", key.value);
    num("in", key.inTangent);
    num("out", key.outTangent);
    if (ok) keys.push_back(key);
  }
  // Reached even when some keys were dropped; an empty array, or one with only bad keys, gives a
  // curve built from no keys.
  out = Curve(std::move(keys));
}

// A brace list of pairs that each start with a string becomes a JSON object, unlike the plain
// number lists of the vector types, which become arrays.
void FieldTraits<Curve>::Save(const Curve& c, nlohmann::json& out) {
  out = nlohmann::json::array();
  for (const Keyframe& k : c.Keys())
    out.push_back({{"time", k.time}, {"value", k.value}, {"in", k.inTangent}, {"out", k.outTangent}});
}

}  // namespace platform
