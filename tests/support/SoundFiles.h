#pragma once
// Sound files for tests, made byte by byte (RIFF/WAVE and AIFF, 16-bit PCM), and the
// frame-by-frame reading of a run's audio file (16-bit stereo at 48000 Hz, 800 frames a
// headless frame).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio/Sound.h"

namespace testsupport {

inline void PutLe(std::string& s, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
inline void PutBe(std::string& s, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline std::string WavBytes(int channels, int rate, const std::vector<int16_t>& samples) {
  std::string s = "RIFF";
  const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
  PutLe(s, 36 + data, 4);
  s += "WAVEfmt ";
  PutLe(s, 16, 4);
  PutLe(s, 1, 2);  // PCM
  PutLe(s, static_cast<uint32_t>(channels), 2);
  PutLe(s, static_cast<uint32_t>(rate), 4);
  PutLe(s, static_cast<uint32_t>(rate * channels * 2), 4);
  PutLe(s, static_cast<uint32_t>(channels * 2), 2);
  PutLe(s, 16, 2);
  s += "data";
  PutLe(s, data, 4);
  for (int16_t v : samples) PutLe(s, static_cast<uint16_t>(v), 2);
  return s;
}

// The same samples in an AIFF container: a sound file, but not the kind the game reads.
inline std::string AiffBytes(int rate, const std::vector<int16_t>& samples) {
  std::string body = "AIFFCOMM";
  PutBe(body, 18, 4);
  PutBe(body, 1, 2);
  PutBe(body, static_cast<uint32_t>(samples.size()), 4);
  PutBe(body, 16, 2);
  // The rate as an 80-bit extended float.
  int exponent = 16383 + 31;
  uint64_t mantissa = static_cast<uint64_t>(rate);
  while (!(mantissa & 0x80000000ull)) {
    mantissa <<= 1;
    --exponent;
  }
  PutBe(body, static_cast<uint32_t>(exponent), 2);
  PutBe(body, static_cast<uint32_t>(mantissa), 4);
  PutBe(body, 0, 4);
  body += "SSND";
  PutBe(body, static_cast<uint32_t>(8 + samples.size() * 2), 4);
  PutBe(body, 0, 4);
  PutBe(body, 0, 4);
  for (int16_t v : samples) PutBe(body, static_cast<uint16_t>(v), 2);
  std::string s = "FORM";
  PutBe(s, static_cast<uint32_t>(body.size()), 4);
  return s + body;
}

inline std::vector<int16_t> Tone(int frames, float hz, int rate = 48000, float level = 0.5f) {
  std::vector<int16_t> v(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i)
    v[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(level * 32767 * std::sin(6.2831853 * hz * i / rate)));
  return v;
}

// A run's audio file read back, by headless frame.
class RunAudio {
 public:
  static constexpr int kFramesPerTick = 800;  // 48000 Hz over 60 frames a second

  explicit RunAudio(const std::string& file) {
    std::string error;
    _sound = platform::Sound::Decode(file, &error);
    _error = error;
  }
  bool Ok() const { return _sound != nullptr; }
  const std::string& Error() const { return _error; }
  int Ticks() const { return _sound ? static_cast<int>(_sound->Frames() / kFramesPerTick) : 0; }
  // The largest sample of a tick (both channels).
  int Peak(int tick) const {
    int peak = 0;
    ForTick(tick, [&](int16_t v) { peak = std::max(peak, std::abs(static_cast<int>(v))); });
    return peak;
  }
  double Energy(int tick) const {
    double e = 0;
    ForTick(tick, [&](int16_t v) { e += static_cast<double>(v) * v; });
    return e;
  }
  // The first tick from `from` on whose energy rises to `ratio` times the tick before it
  // and whose peak reaches `floor`: where a sound starts. -1 when none does up to `to`.
  int OnsetFrom(int from, int to, double ratio = 4, int floor = 800) const {
    for (int t = std::max(1, from); t <= std::min(to, Ticks() - 1); ++t)
      if (Peak(t) >= floor && Energy(t) >= ratio * Energy(t - 1)) return t;
    return -1;
  }
  // How much of `sound` (played at its own pitch) the mix holds from the start of `tick`
  // on, over the sound's first `seconds`: the normalised correlation of the two (1: the
  // sound alone; near 0: not there), at the best of the first few samples of the tick.
  double Match(const platform::Sound& sound, int tick, float seconds = 0.1f) const {
    if (!_sound || tick < 0) return 0;
    const auto& mix = _sound->Samples();
    const auto& ref = sound.Samples();
    const int ch = _sound->Channels(), rch = sound.Channels();
    const size_t n = std::min<size_t>(static_cast<size_t>(seconds * sound.SampleRate()), ref.size() / rch);
    double best = 0;
    for (int shift = 0; shift < 16; ++shift) {
      const size_t start = static_cast<size_t>(tick) * kFramesPerTick + static_cast<size_t>(shift);
      if ((start + n) * ch > mix.size()) break;
      double xy = 0, xx = 0, yy = 0;
      for (size_t i = 0; i < n; ++i) {
        double x = 0, y = 0;
        for (int c = 0; c < ch; ++c) x += mix[(start + i) * ch + c];
        for (int c = 0; c < rch; ++c) y += ref[i * rch + c];
        xy += x * y, xx += x * x, yy += y * y;
      }
      if (xx > 0 && yy > 0) best = std::max(best, xy / std::sqrt(xx * yy));
    }
    return best;
  }
  int64_t Channels() const { return _sound ? _sound->Channels() : 0; }
  int Rate() const { return _sound ? _sound->SampleRate() : 0; }

 private:
  template <typename F>
  void ForTick(int tick, F f) const {
    if (!_sound || tick < 0 || tick >= Ticks()) return;
    const auto& s = _sound->Samples();
    const size_t per = static_cast<size_t>(kFramesPerTick * _sound->Channels());
    for (size_t i = static_cast<size_t>(tick) * per; i < static_cast<size_t>(tick + 1) * per; ++i) f(s[i]);
  }
  std::shared_ptr<platform::Sound> _sound;
  std::string _error;
};

}  // namespace testsupport
