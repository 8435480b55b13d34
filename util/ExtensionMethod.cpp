// The text operations: colouring, parsing, fingerprints, shortening, encodings, joining.
#include "util/ExtensionMethod.h"

#include <clocale>
#include <cwctype>
#include <locale.h>
#include <wctype.h>

#include <fmt/format.h>
#include <openssl/evp.h>

#include "platform/core/Log.h"
#include "util/NumberText.h"
#include "util/Utf16.h"

namespace Quarvendo::Util {

using Text = ExtensionMethod::Text;
using OptionalText = ExtensionMethod::OptionalText;

namespace {

// True for either half of a surrogate pair; a half alone is no character and has no case.
bool IsSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Unicode's simple upper case of a one-unit text, whatever locale the process runs in (the
// program runs in "C", whose tables know only ASCII): the C library's own UTF-8 locale
// carries the full Unicode case tables. A unit whose upper case does not fit in one unit
// stays as it is.
char16_t UpperUnit(char16_t c) {
  if (IsSurrogate(c)) return c;
  // Created once, on the first call, and kept for the life of the process. If the system lacks
  // this locale it is null, and the process locale's towupper is used instead.
  static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  const wint_t upper = unicode ? ::towupper_l(static_cast<wint_t>(c), unicode) : std::towupper(static_cast<wint_t>(c));
  // The range test must come before the cast, which would cut a larger value down to an unrelated
  // unit.
  if (upper > 0xFFFF || IsSurrogate(static_cast<char16_t>(upper))) return c;
  return static_cast<char16_t>(upper);
}

bool IsBase64Space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsBase64Digit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Padded standard Base64, spaces and line breaks allowed anywhere: whole four-character
// groups, '=' only at the very end and at most two of them. The crypto library's decoder
// alone would stop quietly at a '-' (the end of a PEM block) and drop what follows.
bool IsBase64(std::string_view in) {
  // "QQ==" has 2 digits and 2 paddings, a whole group, and passes. "QQ=" fails the count of four,
  // "Q===" has too much padding, and "QQ=Q" fails at the digit after '='. Empty input passes.
  size_t digits = 0, padding = 0;
  for (char c : in) {
    if (IsBase64Space(c)) continue;
    if (c == '=') {
      ++padding;
    } else if (!IsBase64Digit(c) || padding > 0) {
      return false;
    } else {
      ++digits;
    }
  }
  return padding <= 2 && (digits + padding) % 4 == 0;
}

// Widens byte by byte, which is right only for ASCII; it does not decode UTF-8.
Text Ascii(std::string_view s) { return Text(s.begin(), s.end()); }

// OpenSSL takes int lengths: work in pieces well below that, a multiple of 3 bytes so the
// encoded pieces join without padding in between.
constexpr size_t kBase64Piece = 3u << 20;

}  // namespace

Text ExtensionMethod::Color(std::u16string_view o, std::u16string_view color) {
  Text out = u"<color=";
  out += color;
  out += u">";
  out += o;
  out += u"</color>";
  return out;
}

Text ExtensionMethod::Red(std::u16string_view o) { return Color(o, u"RED"); }

// Hashes the UTF-8 bytes, not the UTF-16 units, and gives 32 lower-case hex digits. An empty text
// is hashed like any other; only null or a failing library gives an empty result.
Text ExtensionMethod::Md5Sum(const OptionalText& strToEncrypt) {
  if (!strToEncrypt) return {};
  const std::string bytes = Utf16ToUtf8(*strToEncrypt);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr) != 1 || size != 16) {
    platform::Log::Error("[ExtensionMethod.Md5Sum] MD5 is not available from the crypto library");
    return {};
  }
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) hex += fmt::format("{:02x}", digest[i]);
  return Ascii(hex);
}

// As in the three methods below, null and text the parser rejects both give 0, so a caller cannot
// tell them from a real zero.
float ExtensionMethod::FloatValue(const OptionalText& text) {
  return text ? ParseFloatText(Utf16ToUtf8(*text)).value_or(0.0f) : 0.0f;
}

double ExtensionMethod::DoubleValue(const OptionalText& text) {
  return text ? ParseDoubleText(Utf16ToUtf8(*text)).value_or(0.0) : 0.0;
}

int32_t ExtensionMethod::IntValue(const OptionalText& text) {
  return text ? ParseInt32Text(Utf16ToUtf8(*text)).value_or(0) : 0;
}

int64_t ExtensionMethod::LongValue(const OptionalText& text) {
  return text ? ParseInt64Text(Utf16ToUtf8(*text)).value_or(0) : 0;
}

// The exact lower-case word "null" also counts as empty; "Null" or " null" does not.
bool ExtensionMethod::IsNullOrEmpty(const OptionalText& str) { return !str || str->empty() || *str == u"null"; }

// The length counts UTF-16 units, and the dots come on top of it: "abcdef" cut to 4 gives
// "abcd...", 7 units. Null stays null.
OptionalText ExtensionMethod::Short(const OptionalText& o, int length) {
  if (!o) return std::nullopt;
  // Must precede the cast below: -1 as size_t is huge, and the whole text would come back.
  if (length < 0) return Text();
  if (o->size() <= static_cast<size_t>(length)) return o;
  return o->substr(0, static_cast<size_t>(length)) + u"...";
}

// "player_data_id" becomes "PlayerDataId". The first unit is kept even if it is an underscore, so
// "_ab" gives "_Ab"; later underscores are dropped, also doubled or trailing ones.
Text ExtensionMethod::ConvertClassString(const OptionalText& inValue) {
  Text out;
  if (!inValue || inValue->empty()) return out;
  const Text& in = *inValue;
  out.push_back(UpperUnit(in[0]));
  for (size_t i = 1; i < in.size(); ++i) {
    if (in[i] == u'_') continue;
    out.push_back(in[i - 1] == u'_' ? UpperUnit(in[i]) : in[i]);
  }
  return out;
}

// Encodes the UTF-16 units low byte first, whatever the machine's byte order: "A" is the bytes 41
// 00 and gives "QQA=".
Text ExtensionMethod::EncodeToBase64(std::u16string_view txt) {
  std::string bytes;
  bytes.reserve(txt.size() * 2);
  for (char16_t c : txt) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  Text out;
  std::string piece;
  for (size_t at = 0; at < bytes.size(); at += kBase64Piece) {
    const size_t n = std::min(kBase64Piece, bytes.size() - at);
    // Four characters for each started group of 3 bytes, plus one for the terminating zero that
    // EVP_EncodeBlock writes but does not count.
    piece.resize(4 * ((n + 2) / 3) + 1);
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(piece.data()),
                                        reinterpret_cast<const unsigned char*>(bytes.data() + at), static_cast<int>(n));
    out += Ascii(std::string_view(piece.data(), static_cast<size_t>(written)));
  }
  return out;
}

// The reverse of EncodeToBase64. Failures give an empty text, the same as decoding an empty one.
Text ExtensionMethod::DecodeFromBase64(std::u16string_view base64) {
  std::string in;
  in.reserve(base64.size());
  for (char16_t c : base64) {
    // Checked before narrowing, which would turn U+0141 into 0x41, a valid 'A'.
    if (c > 0x7F) return {};
    in.push_back(static_cast<char>(c));
  }
  if (!IsBase64(in)) return {};
  // Three bytes for every four characters, plus slack. Spaces are counted as if they were digits,
  // so they only make the buffer larger.
  std::string bytes(in.size() / 4 * 3 + 8, '\0');
  EVP_ENCODE_CTX* ctx = EVP_ENCODE_CTX_new();
  if (!ctx) return {};
  EVP_DecodeInit(ctx);
  size_t written = 0;
  bool ok = true;
  // Pieces may split a group of four here: the context carries the unfinished part into the next
  // call.
  for (size_t at = 0; ok && at < in.size(); at += kBase64Piece) {
    const size_t n = std::min(kBase64Piece, in.size() - at);
    int got = 0;
    // 1 means more may follow and 0 that the end was reached; only a negative result is an error.
    ok = EVP_DecodeUpdate(ctx, reinterpret_cast<unsigned char*>(bytes.data() + written), &got,
                          reinterpret_cast<const unsigned char*>(in.data() + at), static_cast<int>(n)) >= 0;
    written += static_cast<size_t>(got);
  }
  int last = 0;
  if (ok) ok = EVP_DecodeFinal(ctx, reinterpret_cast<unsigned char*>(bytes.data() + written), &last) == 1;
  // Freed before the result is checked, so the failure path releases it too.
  EVP_ENCODE_CTX_free(ctx);
  if (!ok) return {};
  written += static_cast<size_t>(last);
  Text out;
  out.reserve(written / 2 + 1);
  for (size_t i = 0; i + 1 < written; i += 2)
    out.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                        (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  // An odd last byte is half a unit and becomes the replacement character: 3 bytes give one unit
  // and U+FFFD.
  if (written % 2 == 1) out.push_back(u'\uFFFD');
  return out;
}

Text ExtensionMethod::Unicode(std::u16string_view o) { return Utf8ToUtf16(Utf16ToUtf8(o)); }

Text ExtensionMethod::UTF8(const OptionalText& str) {
  Text out;
  if (!str) return out;
  for (char16_t c : *str) {
    if (c >= 32 && c <= 126) out.push_back(c);
    else out += Ascii(fmt::format("\\u{:04x}", static_cast<unsigned>(c)));
  }
  return out;
}

Text ExtensionMethod::Join(const std::vector<Text>& list, std::u16string_view delemiter) {
  Text out;
  if (list.empty()) return out;
  out = list.front();
  for (size_t i = 1; i < list.size(); ++i) {
    out += delemiter;
    out += list[i];
  }
  return out;
}

// A null entry adds no text but keeps its delimiter: "a", null, "b" joined with "," gives "a,,b".
// Testing the index rather than whether out is empty also keeps the delimiter after a leading
// null.
Text ExtensionMethod::Join(std::span<const OptionalText> list, std::u16string_view delemiter) {
  Text out;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += delemiter;
    if (list[i]) out += *list[i];
  }
  return out;
}

}  // namespace Quarvendo::Util
