#pragma once
// A recorded run, as a file: what the run started from (seed, content digest, what the game
// handed in: its saved progress and settings) and each frame's input as the engine's input
// step met it, up to the end of one attempt, with that attempt's result line and state hash.
//
// The file is one JSON object; the frames are a compact byte stream inside it (base64):
//   record := varint(frames since the previous record, the first counted from -1)
//             varint(event count) event*
//   event  := u8 type, then: DeltaTime f32 | Touch u8 kind, zigzag finger, f32 x, f32 y |
//             Turn f32 | Key u8 | Pause u8 | Screen varint w, varint h | Dpi f32
// Frames without a record have no events and the delta time of the frame before; floats are
// their bits, little-endian. Reading checks every field and every byte: a bad file is
// refused with the file and the field named, never half played.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/input/Input.h"
#include "platform/input/Keys.h"

namespace platform {

struct ReplayEvent {
  enum class Type : uint8_t { DeltaTime = 1, Touch = 2, Turn = 3, Key = 4, Pause = 5, Screen = 6, Dpi = 7 };
  Type type = Type::DeltaTime;
  float value = 0;       // DeltaTime, Turn, Dpi
  TouchEvent touch = {};  // Touch
  Key key = Key::Enter;  // Key
  bool paused = false;   // Pause
  int width = 0, height = 0;  // Screen
};

struct ReplayFrame {
  int64_t index = 0;
  std::vector<ReplayEvent> events;
};

// Appends frames to the byte stream; frames come in rising order.
class ReplayStreamWriter {
 public:
  void Write(const ReplayFrame& frame);
  const std::string& Bytes() const { return _bytes; }

 private:
  std::string _bytes;
  int64_t _last = -1;
};

// The frames of a stream that should hold `frameCount` frames; false, with the frame and
// byte at fault in `error`, for anything a writer would not have written.
bool ReadReplayStream(std::string_view bytes, int64_t frameCount, std::vector<ReplayFrame>& out, std::string* error);

struct ReplayData {
  static constexpr int kVersion = 1;
  // What the file says it is: the program's name (AppInfo) and "-replay".
  static std::string Format();
  int version = kVersion;
  uint32_t seed = 0;
  std::string content;         // digest of the content folder it was recorded with
  nlohmann::json start;        // what the game handed in at the start (opaque here)
  int attempt = 0;             // the attempt of the run it ends with, from 1
  int64_t attemptFrame = 0;    // that attempt's first frame
  int64_t frameCount = 0;      // frames recorded
  std::string stream;          // the frames, as ReplayStreamWriter wrote them
  nlohmann::json result;       // the attempt's result line, "hash" included
};

// The file's text.
std::string WriteReplay(const ReplayData& data);

// Refusals come in kinds, so that the program can say whether the file is broken or only
// from another version or content.
enum class ReplayFault { None, Unreadable, Foreign, Corrupt, Version };

struct ReplayRead {
  ReplayData data;
  std::vector<ReplayFrame> frames;
  ReplayFault fault = ReplayFault::None;
  std::string error;  // "FILE: field \"...\": ..." when fault != None
  explicit operator bool() const { return fault == ReplayFault::None; }
};

// Reads and checks a replay file (bounded, a regular file only).
ReplayRead ReadReplayFile(const std::string& file);
// Checks the text of one; `file` names it in errors.
ReplayRead ParseReplay(std::string_view text, const std::string& file);

// Base64 (OpenSSL): false for anything that is not well-formed base64.
std::string EncodeBase64(std::string_view bytes);
bool DecodeBase64(std::string_view text, std::string& out);

}  // namespace platform
