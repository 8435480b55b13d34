/*
 * Turns a recorded run into the text of a JSON file and back. Going out, the stream writer packs
 * frames into bytes and WriteReplay wraps them in base64 beside the run's other fields. Coming in,
 * ReadReplayFile bounds the read, ParseReplay checks the fields, and DecodeBase64 and
 * ReadReplayStream unpack the frames. The two directions must agree byte for byte: a change to
 * what Write puts out for an event needs the same change in ReadReplayStream. A stream writer
 * remembers the last frame it wrote, so each recording needs its own.
 */
#include "platform/app/ReplayFormat.h"

#include <openssl/evp.h>

#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "platform/core/AppInfo.h"
#include "platform/core/FileIo.h"

namespace platform {

namespace {

// A replay of a long session is long, but never this long: a bound on what is read.
constexpr uint64_t kMaxReplayBytes = 64ull << 20;
// Both counts are taken from the enumerator assumed to be last. A key or touch kind added after it
// would be written but refused on reading until the count follows.
constexpr int kKeyCount = static_cast<int>(Key::TurnRight) + 1;
constexpr int kTouchKinds = static_cast<int>(TouchEvent::Kind::Cancel) + 1;

// Seven bits to a byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC
// 0x02, and anything below 128 takes one byte.
void PutVarint(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7f) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

void PutF32(std::string& out, float v) {
  uint32_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
}

// Folds the sign into the lowest bit so that small negative numbers stay short as varints: 0, -1,
// 1, -2 become 0, 1, 2, 3.
uint64_t ZigZag(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }
int64_t UnZigZag(uint64_t v) { return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1); }

// Reads the stream front to back; the first fault stops it with where it was.
class StreamReader {
 public:
  explicit StreamReader(std::string_view bytes) : _bytes(bytes) {}
  bool AtEnd() const { return _pos >= _bytes.size(); }
  size_t Pos() const { return _pos; }
  // Takes at most ten bytes, the last at shift 63. On false, v may hold part of a number and the
  // position has moved past the bytes read.
  bool Varint(uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (AtEnd()) return false;
      const auto b = static_cast<uint8_t>(_bytes[_pos++]);
      v |= static_cast<uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) return true;
    }
    return false;  // longer than any 64-bit number
  }
  bool U8(uint8_t& v) {
    if (AtEnd()) return false;
    v = static_cast<uint8_t>(_bytes[_pos++]);
    return true;
  }
  // The subtraction cannot wrap, as _pos never passes the end. Infinities and NaN are refused
  // here, so the callers' range checks see finite values only.
  bool F32(float& v) {
    if (_bytes.size() - _pos < 4) return false;
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(static_cast<uint8_t>(_bytes[_pos++])) << (8 * i);
    std::memcpy(&v, &bits, sizeof v);
    return std::isfinite(v);
  }

 private:
  std::string_view _bytes;
  size_t _pos = 0;
};

}  // namespace

// A frame without events returns before _last moves, so the next gap spans it: events at frames 0
// and 5 alone give gaps 1 and 5. Indices must rise, because the reader refuses a gap of 0.
void ReplayStreamWriter::Write(const ReplayFrame& frame) {
  if (frame.events.empty()) return;
  PutVarint(_bytes, static_cast<uint64_t>(frame.index - _last));
  _last = frame.index;
  PutVarint(_bytes, frame.events.size());
  for (const ReplayEvent& e : frame.events) {
    _bytes.push_back(static_cast<char>(e.type));
    switch (e.type) {
      case ReplayEvent::Type::DeltaTime:
      case ReplayEvent::Type::Turn:
      case ReplayEvent::Type::Dpi: PutF32(_bytes, e.value); break;
      case ReplayEvent::Type::Touch:
        _bytes.push_back(static_cast<char>(e.touch.kind));
        PutVarint(_bytes, ZigZag(e.touch.fingerId));
        PutF32(_bytes, e.touch.position.x);
        PutF32(_bytes, e.touch.position.y);
        break;
      case ReplayEvent::Type::Key: _bytes.push_back(static_cast<char>(e.key)); break;
      case ReplayEvent::Type::Pause: _bytes.push_back(e.paused ? '\1' : '\0'); break;
      case ReplayEvent::Type::Screen:
        PutVarint(_bytes, static_cast<uint64_t>(e.width));
        PutVarint(_bytes, static_cast<uint64_t>(e.height));
        break;
    }
  }
}

// On failure, out keeps the frames completed before the fault, so callers must go by the result.
// frameCount must not be negative.
bool ReadReplayStream(std::string_view bytes, int64_t frameCount, std::vector<ReplayFrame>& out, std::string* error) {
  out.clear();
  StreamReader in(bytes);
  int64_t frame = -1;
  // The byte given is where reading stopped, just after what was consumed, and the frame is the
  // last one reached, or 0 before the first.
  auto fail = [&](const std::string& what) {
    if (error) *error = fmt::format("frame {} (byte {}): {}", frame < 0 ? 0 : frame, in.Pos(), what);
    return false;
  };
  while (!in.AtEnd()) {
    uint64_t gap = 0, count = 0;
    if (!in.Varint(gap) || gap == 0) return fail("a frame number that does not move on");
    if (gap > static_cast<uint64_t>(frameCount - frame)) return fail(fmt::format("a frame past the {} recorded", frameCount));
    frame += static_cast<int64_t>(gap);
    // The check above keeps the addition from overflowing but lets one value through: with 10
    // frames and frame at -1, a gap of 11 passes it and lands on 10, one past the last index.
    if (frame >= frameCount) return fail(fmt::format("a frame past the {} recorded", frameCount));
    // An event takes two bytes at least: a count beyond what is left is a broken file.
    if (!in.Varint(count) || count == 0 || count > bytes.size()) return fail("an event count that does not fit");
    ReplayFrame f;
    f.index = frame;
    // The count is already held to the stream's size, so a broken one cannot reserve more events
    // than there are bytes.
    f.events.reserve(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i) {
      ReplayEvent e;
      uint8_t type = 0;
      if (!in.U8(type)) return fail("ends inside an event");
      // The enum's underlying type is uint8_t, so any byte can be cast; values without a case,
      // such as 0 or 8, end in default.
      e.type = static_cast<ReplayEvent::Type>(type);
      bool ok = true;
      switch (e.type) {
        case ReplayEvent::Type::DeltaTime:
          ok = in.F32(e.value) && e.value >= 0;
          break;
        case ReplayEvent::Type::Turn: ok = in.F32(e.value); break;
        case ReplayEvent::Type::Dpi: ok = in.F32(e.value) && e.value >= 0; break;
        case ReplayEvent::Type::Touch: {
          uint8_t kind = 0;
          uint64_t finger = 0;
          ok = in.U8(kind) && kind < kTouchKinds && in.Varint(finger) && in.F32(e.touch.position.x) &&
               in.F32(e.touch.position.y);
          const int64_t id = UnZigZag(finger);
          // Checked as 64 bits before the cast to int below, which would otherwise turn a large id
          // into another finger's.
          ok = ok && id >= INT32_MIN && id <= INT32_MAX;
          e.touch.kind = static_cast<TouchEvent::Kind>(kind);
          e.touch.fingerId = static_cast<int>(id);
          break;
        }
        case ReplayEvent::Type::Key: {
          uint8_t key = 0;
          ok = in.U8(key) && key < kKeyCount;
          e.key = static_cast<Key>(key);
          break;
        }
        case ReplayEvent::Type::Pause: {
          uint8_t p = 0;
          ok = in.U8(p) && p <= 1;
          e.paused = p == 1;
          break;
        }
        case ReplayEvent::Type::Screen: {
          uint64_t w = 0, h = 0;
          ok = in.Varint(w) && in.Varint(h) && w > 0 && h > 0 && w <= 65536 && h <= 65536;
          e.width = static_cast<int>(w);
          e.height = static_cast<int>(h);
          break;
        }
        default: return fail(fmt::format("event {} has the unknown type {}", i, type));
      }
      if (!ok) return fail(fmt::format("event {} ({}) is cut short or out of range", i, type));
      f.events.push_back(e);
    }
    out.push_back(std::move(f));
  }
  return true;
}

std::string EncodeBase64(std::string_view bytes) {
  // Four characters for every three bytes begun: 5 bytes need 8. EVP_EncodeBlock also writes a NUL
  // after the text, which falls on the string's own terminator and is not counted in n.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  if (bytes.empty()) return {};
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

bool DecodeBase64(std::string_view text, std::string& out) {
  out.clear();
  if (text.empty()) return true;
  if (text.size() % 4 != 0 || text.size() > (1u << 30)) return false;
  size_t pad = 0;
  // The text is not empty and its length is a multiple of four, so the second character from the
  // end exists.
  if (text.back() == '=') pad = text[text.size() - 2] == '=' ? 2 : 1;
  // EVP_DecodeBlock takes whitespace and '=' anywhere; a writer puts neither inside.
  for (size_t i = 0; i < text.size() - pad; ++i) {
    const char c = text[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/')) return false;
  }
  out.resize(text.size() / 4 * 3);
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0 || static_cast<size_t>(n) < pad) return false;
  // EVP_DecodeBlock counts padding as zero bytes: 8 characters ending in one '=' give 6, and
  // dropping one leaves the 5 that were encoded.
  out.resize(static_cast<size_t>(n) - pad);
  return true;
}

std::string ReplayData::Format() { return AppInfo::Name() + "-replay"; }

std::string WriteReplay(const ReplayData& d) {
  // The names must match those ParseReplay looks up. The stream is arbitrary bytes, which a JSON
  // string cannot carry, hence the base64.
  nlohmann::json j = {{"format", ReplayData::Format()},
                      {"version", d.version},
                      {"seed", d.seed},
                      {"content", d.content},
                      {"start", d.start},
                      {"attempt", d.attempt},
                      {"attemptFrame", d.attemptFrame},
                      {"frames", d.frameCount},
                      {"result", d.result},
                      {"input", EncodeBase64(d.stream)}};
  return j.dump() + "\n";
}

// Format and version are settled before the other fields, so a file from another program or
// version is reported as that and not as corrupt. On refusal, data may be partly filled: test the
// result before using it.
ReplayRead ParseReplay(std::string_view text, const std::string& file) {
  ReplayRead r;
  auto refuse = [&](ReplayFault fault, const std::string& field, const std::string& what) {
    r.fault = fault;
    r.error = field.empty() ? fmt::format("{}: {}", file, what) : fmt::format("{}: field \"{}\": {}", file, field, what);
    return r;
  };
  // With false as the last argument, bad syntax gives a discarded value instead of an exception.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) return refuse(ReplayFault::Corrupt, "", "not a whole JSON object: cut short, or not a replay");
  if (!j.is_object()) return refuse(ReplayFault::Foreign, "format", "not a replay of this game (not a JSON object)");
  if (!j.contains("format") || j["format"] != ReplayData::Format())
    return refuse(ReplayFault::Foreign, "format", fmt::format("not a replay of this game (wants \"{}\")", ReplayData::Format()));
  const auto& v = j.value("version", nlohmann::json());
  if (!v.is_number_integer()) return refuse(ReplayFault::Corrupt, "version", "missing or not a whole number");
  r.data.version = v.get<int>();
  if (r.data.version != ReplayData::kVersion)
    return refuse(ReplayFault::Version, "version",
                  fmt::format("recorded as version {}; this {} plays version {} only", r.data.version, AppInfo::Name(),
                              ReplayData::kVersion));
  // A missing field reads as null and fails like a wrong type, and 3.0 is no integer here. Values
  // above the int64_t range turn negative and fall below lo, which is 0 or 1 in each call. On
  // false, out is untouched.
  auto whole = [&](const char* field, int64_t lo, int64_t hi, int64_t& out) {
    const auto& n = j.value(field, nlohmann::json());
    if (!n.is_number_integer() || n.get<int64_t>() < lo || n.get<int64_t>() > hi) return false;
    out = n.get<int64_t>();
    return true;
  };
  int64_t seed = 0, attempt = 0;
  if (!whole("seed", 0, UINT32_MAX, seed)) return refuse(ReplayFault::Corrupt, "seed", "missing or not a whole number from 0 to 4294967295");
  r.data.seed = static_cast<uint32_t>(seed);
  if (!j.contains("content") || !j["content"].is_string() || j["content"].get<std::string>().size() != 64)
    return refuse(ReplayFault::Corrupt, "content", "missing or not a content digest");
  r.data.content = j["content"].get<std::string>();
  if (!j.contains("start") || !j["start"].is_object()) return refuse(ReplayFault::Corrupt, "start", "missing or not an object");
  r.data.start = j["start"];
  // Read ahead of attemptFrame and the stream, since both are checked against it.
  if (!whole("frames", 0, INT64_C(1) << 40, r.data.frameCount)) return refuse(ReplayFault::Corrupt, "frames", "missing or not a whole number of frames");
  if (!whole("attempt", 1, INT32_MAX, attempt)) return refuse(ReplayFault::Corrupt, "attempt", "missing or not a whole number from 1");
  r.data.attempt = static_cast<int>(attempt);
  if (!whole("attemptFrame", 0, r.data.frameCount, r.data.attemptFrame))
    return refuse(ReplayFault::Corrupt, "attemptFrame", "missing or not a frame of the recording");
  if (!j.contains("result") || !j["result"].is_object() || !j["result"].contains("hash") || !j["result"]["hash"].is_string())
    return refuse(ReplayFault::Corrupt, "result", "missing, or without its state hash");
  r.data.result = j["result"];
  if (!j.contains("input") || !j["input"].is_string()) return refuse(ReplayFault::Corrupt, "input", "missing or not text");
  if (!DecodeBase64(j["input"].get<std::string>(), r.data.stream)) return refuse(ReplayFault::Corrupt, "input", "not base64");
  std::string why;
  if (!ReadReplayStream(r.data.stream, r.data.frameCount, r.frames, &why)) return refuse(ReplayFault::Corrupt, "input", why);
  return r;
}

// A file that cannot be read is Unreadable, with the reader's own error passed on; faults in its
// contents come from ParseReplay.
ReplayRead ReadReplayFile(const std::string& file) {
  FileRead read = ReadRegularFile(file, kMaxReplayBytes);
  if (!read) {
    ReplayRead r;
    r.fault = ReplayFault::Unreadable;
    r.error = read.error;
    return r;
  }
  return ParseReplay(read.data, file);
}

}  // namespace platform
