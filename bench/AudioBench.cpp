// One frame of mixing (800 stereo frames, a 60th of a second at 48000 Hz) with 32 voices
// playing, through the engine's mixer and through the bare library's loopback device doing
// the same work; heap allocations counted over the loop (the mixer must make none).
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/AllocCounter.h"
#include "platform/audio/Audio.h"
#include "platform/audio/Sound.h"

namespace {

constexpr int kVoices = 32;
constexpr int kFrame = 800;

// Long enough that no voice ends within a run; each voice its own pitch, so the library
// resamples as it does for impacts.
std::vector<int16_t> Noise(int frames) {
  std::vector<int16_t> v(static_cast<size_t>(frames));
  uint32_t x = 12345;
  for (auto& s : v) {
    x = x * 1664525u + 1013904223u;
    s = static_cast<int16_t>((x >> 16) / 4);
  }
  return v;
}

void BM_AudioMixFrame(benchmark::State& state) {
  platform::Audio audio({.output = platform::AudioOptions::Output::File,
                         .file = "/dev/null",
                         .offReason = {},
                         .voices = kVoices});
  auto sound = platform::Sound::FromSamples(Noise(48000 * 20), 1, 48000);
  audio.Prepare(sound);
  for (int i = 0; i < kVoices; ++i) audio.Play(sound, 0.5f, 0.8f + 0.4f * static_cast<float>(i) / kVoices);
  std::vector<float> out(2 * kFrame);
  audio.Mix(out.data(), kFrame);  // the first mix sets the library up
  int64_t frames = 0;
  poise_bench::AllocCounter counter;
  for (auto _ : state) {
    audio.Mix(out.data(), kFrame);
    benchmark::DoNotOptimize(out.data());
    ++frames;
  }
  const int64_t allocations = counter.Count();
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  state.counters["voices_playing"] = audio.PlayingVoices();
}
// 600 frames, ten seconds of sound: every voice is still playing at the end.
BENCHMARK(BM_AudioMixFrame)->Iterations(600)->Unit(benchmark::kMicrosecond);

// The same frame with the library alone: a loopback device, 32 sources on one buffer.
void BM_BareOpenAlMixFrame(benchmark::State& state) {
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  ALCdevice* device = open ? open(nullptr) : nullptr;
  if (!device || !render) {
    state.SkipWithError("no loopback device");
    return;
  }
  const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                          ALC_FREQUENCY,            48000,           ALC_HRTF_SOFT,        ALC_FALSE,
                          ALC_OUTPUT_LIMITER_SOFT,  ALC_FALSE,       0};
  ALCcontext* context = alcCreateContext(device, attrs);
  alcMakeContextCurrent(context);
  alDistanceModel(AL_NONE);
  const auto samples = Noise(48000 * 20);
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  alBufferData(buffer, AL_FORMAT_MONO16, samples.data(), static_cast<ALsizei>(samples.size() * 2), 48000);
  ALuint sources[kVoices];
  alGenSources(kVoices, sources);
  for (int i = 0; i < kVoices; ++i) {
    alSourcei(sources[i], AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(sources[i], AL_ROLLOFF_FACTOR, 0);
    alSourcei(sources[i], AL_BUFFER, static_cast<ALint>(buffer));
    alSourcef(sources[i], AL_GAIN, 0.5f);
    alSourcef(sources[i], AL_PITCH, 0.8f + 0.4f * static_cast<float>(i) / kVoices);
    alSourcePlay(sources[i]);
  }
  std::vector<float> out(2 * kFrame);
  render(device, out.data(), kFrame);
  int64_t frames = 0;
  poise_bench::AllocCounter counter;
  for (auto _ : state) {
    render(device, out.data(), kFrame);
    benchmark::DoNotOptimize(out.data());
    ++frames;
  }
  const int64_t allocations = counter.Count();
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  alDeleteSources(kVoices, sources);
  alDeleteBuffers(1, &buffer);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context);
  alcCloseDevice(device);
}
BENCHMARK(BM_BareOpenAlMixFrame)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace
