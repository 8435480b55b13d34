#pragma once
// A stateless toolbox: rich-text colouring, number parsing with a zero fallback, an MD5
// fingerprint, text shortening and name conversion, dumps of an object's public fields,
// in-place shuffles, Base64 and escape encodings, joining, and node-tree searches by name.
//
// Texts are UTF-16 (std::u16string): lengths, indices and escapes count code units. Where an
// absent text means something of its own it is a std::optional. The operations never log
// and never fail loudly on caller errors; each gives its natural empty result instead
// (empty text, zero, no node, nothing added).
//
// The field walks (Obj2String, EncodeToJsonClass, DecodeTo) use the field description of the
// object's own type (see platform/resources/Fields.h): its public fields, in the order they
// were described.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/resources/Fields.h"
#include "platform/scene/SceneNode.h"
#include "util/JsonNode.h"

namespace Quarvendo::Util {

class ExtensionMethod {
 public:
  using Text = std::u16string;
  using OptionalText = std::optional<std::u16string>;

  // Rich-text colour mark-up of the UI's text labels.
  static Text Color(std::u16string_view o, std::u16string_view color);
  static Text Red(std::u16string_view o);

  // MD5 of the text's UTF-8 bytes as 32 lower-case hexadecimal digits; empty when absent.
  static Text Md5Sum(const OptionalText& strToEncrypt);

  // Whole-text parses in the current locale; 0 when absent or not a number of that type.
  static float FloatValue(const OptionalText& text);
  static double DoubleValue(const OptionalText& text);
  static int32_t IntValue(const OptionalText& text);
  static int64_t LongValue(const OptionalText& text);

  // True when absent, empty or exactly "null".
  static bool IsNullOrEmpty(const OptionalText& str);

  // `o` when absent or at most `length` units long, else its first `length` units and
  // "...". A negative length gives the empty text.
  static OptionalText Short(const OptionalText& o, int length);

  // stage_id -> StageId: the first unit upper-cased, later "_" dropped and the unit after
  // each "_" upper-cased by Unicode's simple case mapping (é → É, ω → Ω), the same in any
  // locale. Absent gives the empty text.
  static Text ConvertClassString(const OptionalText& inValue);

  // Fills the public, non-static bool, int, enumeration, float and text fields of `o` from
  // the children of `jsonNode` named after them (a missing child reads as the type's
  // default). False, with the information line "Not JsonClass!!!", for the null node.
  template <typename T>
  static bool DecodeTo(const JsonNode& jsonNode, T& o) {
    platform::DescribedObject d = platform::DescribeObject(o);
    return DecodeFields(jsonNode, d.type, const_cast<void*>(d.address));
  }

  // The object's own text form on the first line, then "Name:value" per public field; each
  // line ends with "\n". The text form is the object's ToString() when it has one, else the
  // qualified name of its type. A null pointer gives the empty text.
  template <typename T>
  static Text Obj2String(const T& o) {
    if constexpr (std::is_pointer_v<T>) {
      return o ? Obj2String(*o) : Text();
    } else {
      platform::DescribedObject d = platform::DescribeObject(o);
      if constexpr (requires { { o.ToString() } -> std::convertible_to<std::string>; })
        return FieldLines(std::string(o.ToString()), d.type, d.address);
      else
        return FieldLines(d.type ? d.type->name : std::string(platform::TypeName<T>()), d.type, d.address);
    }
  }

  // A new JSON object with one child per public field (static ones included) of type bool,
  // int, enumeration (as its number), float, double, or non-empty text other than "null".
  // A null pointer gives an empty object.
  template <typename T>
  static JsonNode EncodeToJsonClass(const T& o) {
    if constexpr (std::is_pointer_v<T>) {
      return o ? EncodeToJsonClass(*o) : JsonNode::NewObject();
    } else {
      platform::DescribedObject d = platform::DescribeObject(o);
      return EncodeFields(d.type, d.address);
    }
  }

  // Five passes; each swaps every element of the first half with a random one of the second
  // half (an odd last element never moves).
  static void ShuffleStringList(std::span<Text> list);
  static void ShuffleStringList(std::vector<Text>& list);
  static void ShuffleIntList(std::vector<int32_t>& list);
  // The same for four or more elements; with two or three the first two are swapped once,
  // with fewer nothing happens.
  static void ShuffleIntArray(std::span<int32_t> list);

  // Base64 (standard alphabet, padded) of the UTF-16 little-endian bytes, and back. Spaces
  // and line breaks are skipped; any other text that is not Base64 as a whole (trailing
  // junk included) decodes to the empty text. An odd last byte becomes U+FFFD.
  static Text EncodeToBase64(std::u16string_view txt);
  static Text DecodeFromBase64(std::u16string_view base64);

  // Through the platform's default text encoding (UTF-8) and back: only lone surrogates
  // change (to U+FFFD).
  static Text Unicode(std::u16string_view o);

  // Every unit outside 32..126 as "\u" and four lower-case hexadecimal digits.
  static Text UTF8(const OptionalText& str);

  // List form: an empty list gives the empty text. Array form: absent elements are empty.
  static Text Join(const std::vector<Text>& list, std::u16string_view delemiter);
  static Text Join(std::span<const OptionalText> list, std::u16string_view delemiter);

  // Node searches, depth first in child order, parent before children. An empty name or a
  // null start node finds nothing.
  static platform::SceneNode* GetChildWith(platform::SceneNode* gobj, std::u16string_view name);
  // The first node named exactly `name`, `gT` itself included; hidden nodes too.
  static platform::SceneNode* ShearchChildWith(platform::SceneNode* gT, std::u16string_view name);
  // The names containing `name`, with every occurrence of it removed, each once, in the
  // order found. With isActiveOnly an object hidden by its own flag hides its subtree.
  static std::vector<Text> GetChildNames(platform::SceneNode* gobj, std::u16string_view name, bool isActiveOnly);
  static void ShearchChildNamesWith(std::vector<Text>& list, platform::SceneNode* gT, std::u16string_view name,
                                    bool isActiveOnly);
  // Every node named exactly `name`, under the same active rule.
  static std::vector<platform::SceneNode*> GetChildsWithName(platform::SceneNode* gobj, std::u16string_view name,
                                                            bool isActiveOnly);
  static void ShearchChildsWithName(std::vector<platform::SceneNode*>& list, platform::SceneNode* gT,
                                    std::u16string_view name, bool isActiveOnly);

 private:
  static bool DecodeFields(const JsonNode& jsonNode, const platform::TypeInfo* type, void* object);
  static Text FieldLines(const std::string& ownText, const platform::TypeInfo* type, const void* object);
  static JsonNode EncodeFields(const platform::TypeInfo* type, const void* object);
};

}  // namespace Quarvendo::Util
