#pragma once
// The audio room: sounds decoded from content ("Sounds/Knock_Wood" → Sounds/Knock_Wood.wav)
// and the mixer that plays them (Audio.h). The library underneath (OpenAL Soft for mixing
// and output, libsndfile for decoding) stays behind these two headers.
//
// A Sound is decoded once, at its load, into 16-bit samples, and then shared: every voice
// playing it reads the same buffer. A file that is missing, is not WAV, does not decode,
// has more than two channels, or runs longer than kMaxSeconds is refused at load with a
// line naming it (and so by --validate-content).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Sound {
 public:
  static constexpr float kMaxSeconds = 30;
  // Larger files are not even opened: a sound file of content is outside input.
  static constexpr std::uintmax_t kMaxFileBytes = 8u << 20;

  // Decodes a WAV file; null with `error` set when it cannot be used.
  static std::shared_ptr<Sound> Decode(const std::string& file, std::string* error);
  // From samples made in memory (tests, benchmarks): interleaved 16-bit.
  static std::shared_ptr<Sound> FromSamples(std::vector<int16_t> samples, int channels, int sampleRate);

  int Channels() const { return _channels; }
  int SampleRate() const { return _sampleRate; }
  int64_t Frames() const { return static_cast<int64_t>(_samples.size()) / _channels; }
  float Seconds() const { return static_cast<float>(Frames()) / static_cast<float>(_sampleRate); }
  const std::vector<int16_t>& Samples() const { return _samples; }

 private:
  std::vector<int16_t> _samples;
  int _channels = 1;
  int _sampleRate = 48000;
};

}  // namespace platform
