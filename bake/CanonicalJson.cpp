/*
 * Turns a JSON document into text by a recursive walk that appends to one string, and rounds
 * measured numbers before they enter such a document. Containers choose the layout here; keys and
 * scalars go through the library's dump, which supplies quoting, escapes and number form.
 */
#include "bake/CanonicalJson.h"

#include <cmath>

namespace bake {

namespace {

using nlohmann::ordered_json;

void Indent(int depth, std::string& out) { out.append(static_cast<size_t>(depth), ' '); }

bool Plain(const ordered_json& v) { return !v.is_object() && !v.is_array(); }

void Write(const ordered_json& v, int depth, std::string& out) {
  if (v.is_object()) {
    if (v.empty()) {
      out += "{}";
      return;
    }
    out += "{\n";
    size_t i = 0;
    for (auto it = v.begin(); it != v.end(); ++it, ++i) {
      Indent(depth + 1, out);
      out += ordered_json(it.key()).dump();
      out += ": ";
      Write(it.value(), depth + 1, out);
      out += i + 1 < v.size() ? ",\n" : "\n";
    }
    Indent(depth, out);
    out += "}";
    return;
  }
  if (v.is_array()) {
    if (v.empty()) {
      out += "[]";
      return;
    }
    bool inline_ = true;
    // One nested element, even an empty one, puts the whole array on separate lines: [1, []] takes
    // four.
    for (const auto& e : v) inline_ = inline_ && Plain(e);
    if (inline_) {
      out += "[";
      for (size_t i = 0; i < v.size(); ++i) {
        if (i) out += ", ";
        out += v[i].dump();
      }
      out += "]";
      return;
    }
    out += "[\n";
    for (size_t i = 0; i < v.size(); ++i) {
      Indent(depth + 1, out);
      Write(v[i], depth + 1, out);
      out += i + 1 < v.size() ? ",\n" : "\n";
    }
    Indent(depth, out);
    out += "]";
    return;
  }
  out += v.dump();
}

}  // namespace

std::string CanonicalJson(const nlohmann::ordered_json& doc) {
  std::string out;
  Write(doc, 0, out);
  out += "\n";
  return out;
}

nlohmann::ordered_json Measured(double value) {
  const double scale = std::pow(10.0, kDecimals);
  double rounded = std::round(value * scale) / scale + 0.0;  // + 0.0: no negative zero
  // JSON has no NaN or infinity, so these become 0, as does a value whose scaling overflows.
  if (!std::isfinite(rounded)) return 0;
  // 2.00004 scales to 20000.4, rounds to 20000 and comes back as the integer 2.
  if (rounded == std::floor(rounded) && std::fabs(rounded) < 1e15) return static_cast<long long>(rounded);
  return rounded;
}

}  // namespace bake
