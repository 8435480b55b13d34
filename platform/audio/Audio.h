#pragma once
// The engine's mixer: a fixed set of voices playing decoded Sounds, one music voice, the
// volume of each bus and a mute. Each Engine owns one (Engine::GetAudio()).
//
// Where it goes:
//   Off    — nothing is opened and every call is a no-op; when a reason is given (headless,
//            POISE_NO_SOUND=1, no audio device) it is said once in an information line.
//   Device — the system's default output, mixed on the library's own thread.
//   File   — a loopback device rendered in step with the engine's frames (each frame's
//            game time, at the output rate) into a 16-bit stereo WAV file: what a run
//            sounds like, frame for frame, without a device. Tests listen through this.
//
// Nothing here allocates once a sound has been prepared: voices are made at open, a play
// takes a free voice (or the one started longest ago when all are busy), and a sound's
// samples go to the library once, on its first Prepare or Play.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

class Sound;
struct AudioImpl;

enum class AudioBus { Effects, Music };

struct AudioOptions {
  enum class Output { Off, Device, File };
  Output output = Output::Off;
  std::string file;       // File: where the WAV goes
  std::string offReason;  // Off: said once, in an information line (empty: nothing said)
  int sampleRate = 48000;
  int voices = 32;
};

class Audio {
 public:
  explicit Audio(const AudioOptions& options = {});
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // Whether anything is heard (or written): false when off, or when the device could not
  // be opened.
  bool IsOn() const;
  // Unique to this mixer in the process (what remembers per mixer must not mistake a new
  // one made where an old one stood for the old one).
  uint64_t Id() const { return _id; }
  int VoiceCount() const;
  int SampleRate() const;

  // Hands a sound's samples to the library now rather than at its first play.
  void Prepare(const std::shared_ptr<const Sound>& sound);
  // Plays on the effects bus; `gain` 0..1 on top of the bus volume, `pitch` 1 = as
  // recorded. Nothing starts while muted, or for a null sound. Returns whether a voice
  // started.
  bool Play(const std::shared_ptr<const Sound>& sound, float gain = 1, float pitch = 1);
  // Loops `sound` on the music bus (replacing what played there); null stops the music.
  void PlayMusic(const std::shared_ptr<const Sound>& sound);
  // The sound of a button pressed (UiButton), on the effects bus; null: none.
  void SetTapSound(std::shared_ptr<const Sound> sound) { _tap = std::move(sound); }
  void Tap() { Play(_tap, 0.6f); }
  // Voices playing now (the music not counted).
  int PlayingVoices() const;

  void SetVolume(AudioBus bus, float volume);  // clamped to 0..1
  float Volume(AudioBus bus) const;
  void SetMuted(bool muted);
  // Told whenever the mute changes (the M key included), to keep it with the settings.
  void SetMuteListener(std::function<void(bool)> listener) { _muteListener = std::move(listener); }
  bool Muted() const { return _muted; }

  // The engine calls this at the end of each frame: a File output renders `dt` seconds
  // (carrying the fraction of a sample over) and appends them to its file.
  void EndFrame(float dt);
  // A File output's samples rendered so far (stereo frames).
  int64_t FramesWritten() const;
  // Mixes `frames` stereo frames into `out` (2 × frames samples, full scale ±1) on a File
  // output without writing them (benchmarks); false on any other output.
  bool Mix(float* out, int frames);
  // Writes out what a File output holds; the destructor does it too.
  void Close();

 private:
  void ApplyGains();
  std::unique_ptr<AudioImpl> _impl;
  std::shared_ptr<const Sound> _tap;
  std::function<void(bool)> _muteListener;
  float _volume[2] = {1, 1};
  bool _muted = false;
  uint64_t _id = 0;
};

}  // namespace platform
