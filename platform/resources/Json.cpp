/*
 * Turns JSON text, or a file on disk, into a parsed tree, or else into an error on the LoadContext
 * and an empty optional. A file first goes through the size-limited read, then its text through a
 * nesting count, and only then to the library parser. Exceptions from that parser become error
 * messages; when a message carries no place, the text is parsed a second time just to find one.
 */
#include "platform/resources/Json.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/core/FileIo.h"

namespace platform {

namespace {

// Drops the library's "[json.exception.parse_error.101] " prefix.
std::string WithoutLibraryPrefix(std::string what) {
  // Text without this opening, or without a closing "] ", comes back unchanged.
  if (what.rfind("[json.exception.", 0) == 0)
    if (auto close = what.find("] "); close != std::string::npos) return what.substr(close + 2);
  return what;
}

// Reads the text again with an event parser, which is told where the error is.
struct ErrorLocator : nlohmann::json_sax<nlohmann::json> {
  // Characters consumed when the parser stopped, the offending token included, so the token starts
  // at position minus tokenLength.
  size_t position = 0;
  size_t tokenLength = 0;
  bool found = false;
  // Returning true keeps the parse going; the values themselves are ignored.
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t at, const std::string& lastToken, const nlohmann::detail::exception&) override {
    found = true;
    position = at;
    tokenLength = lastToken.size();
    return false;
  }
};

// " at line L, column C" of the token the parser stopped at, or nothing.
std::string PlaceOfError(std::string_view text) {
  ErrorLocator locator;
  try {
    nlohmann::json::sax_parse(text.begin(), text.end(), &locator);
  } catch (const std::exception&) {
    return {};
  }
  if (!locator.found) return {};
  size_t start = std::min(text.size(), locator.position >= locator.tokenLength ? locator.position - locator.tokenLength : 0);
  size_t line = 1, lineStart = 0;
  for (size_t i = 0; i < start; ++i)
    if (text[i] == '\n') ++line, lineStart = i + 1;
  return fmt::format(" at line {}, column {}", line, start - lineStart + 1);
}

}  // namespace

// Bracket kinds are not matched against each other, as the parser does that later. [{"a":"]"}]
// gives 2, because the bracket inside the string is skipped.
int JsonNestingDepth(std::string_view text) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      // A backslash shields just the next character, so \" does not end the string.
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '[' || c == '{') deepest = std::max(deepest, ++depth);
    else if (c == ']' || c == '}') --depth;
  }
  return deepest;
}

std::optional<nlohmann::json> ParseJson(std::string_view text, LoadContext& ctx) {
  int depth = JsonNestingDepth(text);
  // Depth 256 passes, 257 is refused. The handlers below must stay ordered from the most derived
  // exception to the most general, or the specific messages are lost.
  if (depth > kMaxJsonDepth) {
    ctx.Error("", fmt::format("nested {} levels deep; at most {} are allowed", depth, kMaxJsonDepth));
    return std::nullopt;
  }
  try {
    return nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::parse_error& e) {
    // Its text already says "parse error at line L, column C: ...".
    ctx.Error("", "malformed JSON: " + WithoutLibraryPrefix(e.what()));
  } catch (const nlohmann::json::exception& e) {
    // A number beyond the range of a double, say: the library names no place for it.
    ctx.Error("", "malformed JSON: " + WithoutLibraryPrefix(e.what()) + PlaceOfError(text));
  } catch (const std::exception& e) {
    ctx.Error("", std::string("cannot read the JSON: ") + e.what());
  }
  return std::nullopt;
}

std::string FileErrorText(const std::filesystem::path& file, const std::string& error) {
  // An error that does not start with this exact prefix is returned whole.
  const std::string prefix = file.string() + ": ";
  return error.compare(0, prefix.size(), prefix) == 0 ? error.substr(prefix.size()) : error;
}

std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& file, LoadContext& ctx, bool quietMissing) {
  FileRead read = ReadRegularFile(file, kMaxJsonFileBytes);
  if (!read) {
    // quietMissing silences this one fault; others are still reported.
    if (read.fault == FileFault::Missing) {
      if (!quietMissing) ctx.Error("", "file not found");
    } else {
      ctx.Error("", FileErrorText(file, read.error));
    }
    return std::nullopt;
  }
  return ParseJson(read.data, ctx);
}

}  // namespace platform
