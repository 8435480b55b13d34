/*
 * Mixes sounds through OpenAL Soft, either to the system's device or to a loopback device whose
 * samples are written to a WAV file with libsndfile. The constructor opens the chosen output,
 * makes the sources and falls back to silence if a step fails; a live context then marks the mixer
 * as on, and playback calls return early without one. Play and PlayMusic turn a sound into a
 * cached library buffer and attach it to a source. ApplyGains rebuilds the gains from stored voice
 * gains, bus volumes and the mute. With a file, time moves only when EndFrame or Mix renders.
 */
#include "platform/audio/Audio.h"

#include <dlfcn.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/audio/Sound.h"
#include "platform/core/Log.h"

namespace platform {

namespace {

// The null backend of the library opens where no device is: that is no device to us.
constexpr const char* kNullDeviceName = "No Output";

// ALSA's library, which the device's backend loads, prints a dozen lines of its own when
// there is no sound card. Its error handler is set to one that says nothing, through the
// library the backend will use (looked up at run time: no link against it for this alone).
void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}
// The static initialiser runs the lookup once per process, however many mixers are opened. A
// missing library or symbol only means that the handler is not replaced.
void QuietAlsa() {
  static const bool done = [] {
    void* lib = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!lib) return false;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    auto set = reinterpret_cast<int (*)(Handler)>(::dlsym(lib, "snd_lib_error_set_handler"));
    if (set) set(&SilentAlsaError);
    return set != nullptr;  // the library stays loaded: the backend uses this same copy
  }();
  (void)done;
}

// OpenAL Soft has no loopback entry points in its core headers; they are exported all the same.
LPALCLOOPBACKOPENDEVICESOFT LoopbackOpen() {
  return reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
}
}  // namespace

// Holds the library handles behind Audio, so the header needs no OpenAL or libsndfile types. The
// open functions may return false with some handles already set; the constructor then calls Shut,
// which releases whatever exists.
struct AudioImpl {
  AudioOptions options;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  // Set only by OpenFile, so a null here is how Mix tells a device output from a file output.
  LPALCRENDERSAMPLESSOFT render = nullptr;
  struct Voice {
    ALuint source = 0;
    // The value of serial at the voice's last start; the smallest is the oldest when Play must
    // take a busy voice.
    uint64_t started = 0;
    // The gain given to Play, kept apart from the bus volume so that ApplyGains can recompute the
    // product: 0.6 at volume 0.5 sounds at 0.3, and returns to 0.6 when the volume goes back to 1.
    float gain = 1;
  };
  std::vector<Voice> voices;
  ALuint music = 0;
  std::shared_ptr<const Sound> musicSound;
  // Holding the sound keeps it alive as long as its entry, so its address cannot be reused by
  // another sound and matched by mistake. Entries stay until Shut.
  struct Buffer {
    std::shared_ptr<const Sound> sound;
    ALuint buffer = 0;
  };
  std::vector<Buffer> buffers;
  uint64_t serial = 0;
  // File output.
  SNDFILE* file = nullptr;
  std::vector<float> scratch;
  // The fraction of a stereo frame, from 0 up to but not including 1, that EndFrame has yet to
  // render.
  double carry = 0;
  int64_t written = 0;

  bool On() const { return context != nullptr; }

  // Finds a sound by pointer, not by content, and uploads it on a miss. Needs the context to be
  // current. Returns 0 for a refused sound, which callers must treat as nothing to play.
  ALuint BufferOf(const std::shared_ptr<const Sound>& sound) {
    for (const Buffer& b : buffers)
      if (b.sound == sound) return b.buffer;
    ALuint id = 0;
    alGenBuffers(1, &id);
    const ALenum format = sound->Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    alBufferData(id, format, sound->Samples().data(),
                 static_cast<ALsizei>(sound->Samples().size() * sizeof(int16_t)), sound->SampleRate());
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &id);
      Log::Warning("[Audio.Prepare] the library refused a sound's samples; it stays silent");
      id = 0;
    }
    // A refused sound is stored too, with buffer 0, so later calls neither retry the upload nor
    // repeat the warning.
    buffers.push_back({sound, id});
    return id;
  }

  static ALuint MakeSource() {
    ALuint s = 0;
    alGenSources(1, &s);
    // Not placed in space: every sound is heard as it was made.
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(s, AL_POSITION, 0, 0, 0);
    alSourcef(s, AL_ROLLOFF_FACTOR, 0);
    return s;
  }

  bool OpenDevice(std::string* why) {
    // The library's own error lines on a machine with no sound card would say twice, and
    // less clearly, what our information line says; a user's own level is kept.
    ::setenv("ALSOFT_LOGLEVEL", "0", 0);
    // Must come before the device is opened, since opening it is what makes ALSA print.
    QuietAlsa();
    device = alcOpenDevice(nullptr);
    if (!device) {
      *why = "no audio device";
      return false;
    }
    const char* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    if (name && std::string(name) == kNullDeviceName) {
      *why = "no audio device";
      return false;
    }
    const ALCint attrs[] = {ALC_FREQUENCY, options.sampleRate, 0};
    context = alcCreateContext(device, attrs);
    if (!context) *why = "the audio device refused a context";
    return context != nullptr;
  }

  bool OpenFile(std::string* why) {
    auto open = LoopbackOpen();
    render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !render) {
      *why = "the audio library cannot render to memory";
      return false;
    }
    // A loopback device has no thread pulling samples from it; it advances only when render is
    // called.
    device = open(nullptr);
    if (!device) {
      *why = "the audio library cannot render to memory";
      return false;
    }
    // No head-related filtering and no limiter: the file holds the plain mix. Rendered as
    // floats, which the library does not dither: silence is written as zeros.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                            ALC_FREQUENCY,            options.sampleRate, ALC_HRTF_SOFT,     ALC_FALSE,
                            ALC_OUTPUT_LIMITER_SOFT,  ALC_FALSE,          0};
    context = alcCreateContext(device, attrs);
    if (!context) {
      *why = "the audio library refused a loopback context";
      return false;
    }
    SF_INFO info{};
    info.samplerate = options.sampleRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    file = sf_open(options.file.c_str(), SFM_WRITE, &info);
    if (!file) {
      *why = "cannot write " + options.file + ": " + sf_strerror(nullptr);
      return false;
    }
    // Mixed voices can add up beyond full scale; clipping holds such samples at the 16-bit limits
    // instead of letting them wrap round.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    scratch.resize(static_cast<size_t>(options.sampleRate) * 2);  // a second of room
    return true;
  }

  // Releases in order of dependence: sources before the buffers attached to them, the context
  // before its device. Closing the file completes its WAV header. Everything is cleared, so a
  // second call, as when Close is followed by the destructor, does nothing.
  void Shut() {
    if (context) {
      alcMakeContextCurrent(context);
      for (Voice& v : voices) alDeleteSources(1, &v.source);
      if (music) alDeleteSources(1, &music);
      for (Buffer& b : buffers)
        if (b.buffer) alDeleteBuffers(1, &b.buffer);
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    voices.clear();
    buffers.clear();
    music = 0;
    context = nullptr;
    if (device) alcCloseDevice(device);
    device = nullptr;
    if (file) sf_close(file);
    file = nullptr;
  }
};

Audio::Audio(const AudioOptions& options) : _impl(std::make_unique<AudioImpl>()) {
  static uint64_t made = 0;
  _id = ++made;
  AudioImpl& a = *_impl;
  a.options = options;
  // At least one voice is needed: Play relies on its search always finding one.
  a.options.voices = std::clamp(options.voices, 1, 256);
  std::string why = options.offReason;
  bool ok = false;
  if (options.output == AudioOptions::Output::Device) ok = a.OpenDevice(&why);
  else if (options.output == AudioOptions::Output::File) ok = a.OpenFile(&why);
  if (ok) {
    alcMakeContextCurrent(a.context);
    alDistanceModel(AL_NONE);
    a.voices.resize(static_cast<size_t>(a.options.voices));
    for (auto& v : a.voices) v.source = AudioImpl::MakeSource();
    a.music = AudioImpl::MakeSource();
    alSourcei(a.music, AL_LOOPING, AL_TRUE);
    // OpenAL keeps the first error until it is read, so one check here covers all the sources made
    // above.
    if (alGetError() != AL_NO_ERROR) {
      why = "the audio library could not make its voices";
      ok = false;
    }
  }
  if (!ok) {
    a.Shut();
    if (!why.empty()) Log::Infof("[Audio] sound is off: {}", why);
  } else if (options.output == AudioOptions::Output::File) {
    Log::Infof("[Audio] sound goes to {} ({} Hz, {} voices)", options.file, a.options.sampleRate, a.options.voices);
  } else {
    const char* name = alcGetString(a.device, ALC_DEVICE_SPECIFIER);
    Log::Infof("[Audio] sound on {} ({} voices)", name ? name : "the default device", a.options.voices);
  }
}

Audio::~Audio() {
  Close();
}

bool Audio::IsOn() const { return _impl->On(); }
int Audio::VoiceCount() const { return static_cast<int>(_impl->voices.size()); }
int Audio::SampleRate() const { return _impl->options.sampleRate; }

void Audio::Prepare(const std::shared_ptr<const Sound>& sound) {
  if (!_impl->On() || !sound) return;
  // The current context is shared by the whole process, so each method that makes OpenAL calls
  // selects its own first; another mixer may have been used in between.
  alcMakeContextCurrent(_impl->context);
  _impl->BufferOf(sound);
}

bool Audio::Play(const std::shared_ptr<const Sound>& sound, float gain, float pitch) {
  AudioImpl& a = *_impl;
  // Written as a negated comparison so that a NaN gain is turned away along with zero and negative
  // ones.
  if (!a.On() || !sound || _muted || !(gain > 0)) return false;
  alcMakeContextCurrent(a.context);
  const ALuint buffer = a.BufferOf(sound);
  if (!buffer) return false;
  AudioImpl::Voice* pick = nullptr;
  for (auto& v : a.voices) {
    ALint state = 0;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) {
      pick = &v;
      break;
    }
    // Remembers the oldest voice so far in case none is free. With all busy and started at 7, 5
    // and 9, the one started at 5 is cut off.
    if (!pick || v.started < pick->started) pick = &v;
  }
  // OpenAL refuses a new buffer on a source that is still playing, so the stop must come first.
  alSourceStop(pick->source);
  alSourcei(pick->source, AL_BUFFER, static_cast<ALint>(buffer));
  pick->gain = std::clamp(gain, 0.0f, 1.0f);
  pick->started = ++a.serial;
  alSourcef(pick->source, AL_GAIN, pick->gain * _volume[0]);
  alSourcef(pick->source, AL_PITCH, std::clamp(std::isfinite(pitch) ? pitch : 1.0f, 0.25f, 4.0f));
  alSourcePlay(pick->source);
  return true;
}

void Audio::PlayMusic(const std::shared_ptr<const Sound>& sound) {
  AudioImpl& a = *_impl;
  if (!a.On()) return;
  alcMakeContextCurrent(a.context);
  // Asking for the track already set leaves it running rather than starting it over.
  if (sound == a.musicSound) return;
  alSourceStop(a.music);
  alSourcei(a.music, AL_BUFFER, 0);
  a.musicSound = sound;
  if (!sound) return;
  const ALuint buffer = a.BufferOf(sound);
  if (!buffer) return;
  alSourcei(a.music, AL_BUFFER, static_cast<ALint>(buffer));
  // Gains are set before the start so that the first samples already have the music volume.
  ApplyGains();
  alSourcePlay(a.music);
}

int Audio::PlayingVoices() const {
  const AudioImpl& a = *_impl;
  if (!a.On()) return 0;
  alcMakeContextCurrent(a.context);
  int n = 0;
  for (const auto& v : a.voices) {
    ALint state = 0;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    n += state == AL_PLAYING;
  }
  return n;
}

void Audio::SetVolume(AudioBus bus, float volume) {
  // The comparison gives index 0 for effects and 1 for music. A NaN or infinite volume becomes 1.
  // The value is kept even when sound is off.
  _volume[bus == AudioBus::Music] = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
  ApplyGains();
}

float Audio::Volume(AudioBus bus) const { return _volume[bus == AudioBus::Music]; }

void Audio::SetMuted(bool muted) {
  const bool changed = muted != _muted;
  _muted = muted;
  ApplyGains();
  if (changed && _muteListener) _muteListener(muted);
}

void Audio::ApplyGains() {
  AudioImpl& a = *_impl;
  if (!a.On()) return;
  alcMakeContextCurrent(a.context);
  // A mute holds everything at zero, the music too; it plays on, unheard, and comes back
  // where it would have been.
  alListenerf(AL_GAIN, _muted ? 0.0f : 1.0f);
  for (const auto& v : a.voices) alSourcef(v.source, AL_GAIN, v.gain * _volume[0]);
  alSourcef(a.music, AL_GAIN, _volume[1]);
}

void Audio::EndFrame(float dt) {
  AudioImpl& a = *_impl;
  if (!a.On() || !a.file || !(dt > 0)) return;
  // At 48000 Hz a dt of 0.01001 s is 480.48 frames: 480 are rendered and 0.48 is carried. The next
  // frame makes 480.96, the third 481.44, which renders 481, so the file does not drift from game
  // time.
  a.carry += static_cast<double>(dt) * a.options.sampleRate;
  auto frames = static_cast<int64_t>(std::floor(a.carry));
  a.carry -= static_cast<double>(frames);
  // Scratch holds two floats per stereo frame, one second in all. A dt of 2.5 s at 48000 Hz is
  // rendered in pieces of 48000, 48000 and 24000 frames.
  const int64_t room = static_cast<int64_t>(a.scratch.size() / 2);
  while (frames > 0) {
    const int n = static_cast<int>(std::min(frames, room));
    a.render(a.device, a.scratch.data(), n);
    sf_writef_float(a.file, a.scratch.data(), n);
    a.written += n;
    frames -= n;
  }
}

int64_t Audio::FramesWritten() const { return _impl->written; }

bool Audio::Mix(float* out, int frames) {
  AudioImpl& a = *_impl;
  if (!a.On() || !a.render || frames <= 0) return false;
  // Rendering moves the playing sources on, so the stretch taken here will not appear in the file.
  a.render(a.device, out, frames);
  return true;
}

void Audio::Close() {
  if (_impl) _impl->Shut();
}

}  // namespace platform
