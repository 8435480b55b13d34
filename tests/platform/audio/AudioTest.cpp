// The engine's mixer through its file output (a loopback device rendered in step with the
// frames), and the decoding of content sounds with the error line each bad file gets.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/app/AppRunner.h"
#include "platform/app/Engine.h"
#include "platform/app/FrameServices.h"
#include "platform/input/Keys.h"
#include "platform/audio/Audio.h"
#include "platform/audio/Sound.h"
#include "platform/resources/Resources.h"
#include "support/LogCapture.h"
#include "support/SoundFiles.h"
#include "support/TempContent.h"
#include "support/TempFiles.h"

namespace {

using platform::Audio;
using platform::AudioBus;
using platform::AudioOptions;
using platform::Engine;
using platform::Sound;
using testsupport::RunAudio;

// The sample count is seconds times 48000, cut to a whole number: the default 0.25 s gives 12000
// mono samples. At 60 engine frames a second that is 15 frames, the measure the tests below use to
// say when a tone starts and ends.
std::shared_ptr<const Sound> ToneSound(float seconds = 0.25f, float hz = 440, float level = 0.5f) {
  return Sound::FromSamples(testsupport::Tone(static_cast<int>(seconds * 48000), hz, 48000, level), 1, 48000);
}

// An engine whose sound goes to a file of its own.
struct FileEngine {
  // A test that needs to fill the voices passes a small count; the others take the default of 32.
  explicit FileEngine(int voices = 32)
      : file((dir.Path() / "run.wav").string()),
        engine({.headless = true, .audio = {.output = AudioOptions::Output::File, .file = file, .offReason = {}, .voices = voices}}) {}
  Audio& audio() { return engine.GetAudio(); }
  // Closes the output first, so that the reader gets a finished file. Call it last: the tests take
  // their readings of the live audio, such as the playing voices, before it.
  RunAudio Finish() {
    audio().Close();
    return RunAudio(file);
  }
  // The order of these three members matters. The path in `file` is built from `dir`, and the
  // engine's options from `file`, and members are initialised in the order they are declared.
  // Destruction runs the other way, so the engine is gone before its folder is.
  testsupport::TempDir dir;
  std::string file;
  Engine engine;
};

TEST(AudioTest, AFileOutputHoldsEachFrameAtItsPlaceAndSilenceAround) {
  FileEngine run;
  ASSERT_TRUE(run.audio().IsOn());
  auto tone = ToneSound(0.25f);  // 15 frames long
  run.engine.RunFrames(10);
  EXPECT_TRUE(run.audio().Play(tone));
  run.engine.RunFrames(50);
  // This counts audio sample frames, not engine frames. The 10 silent engine frames and the 50
  // after the play are all written, so silence takes up its place in the file too.
  EXPECT_EQ(run.audio().FramesWritten(), 60 * RunAudio::kFramesPerTick);
  RunAudio heard = run.Finish();
  ASSERT_TRUE(heard.Ok()) << heard.Error();
  EXPECT_EQ(heard.Channels(), 2);
  EXPECT_EQ(heard.Rate(), 48000);
  ASSERT_EQ(heard.Ticks(), 60);
  for (int t = 0; t < 10; ++t) EXPECT_EQ(heard.Peak(t), 0) << "frame " << t << " before the play";
  // Frames count from 0, so after RunFrames(10) the next one to be rendered is frame 10.
  EXPECT_EQ(heard.OnsetFrom(0, 59), 10) << "the frame that played it";
  // The tone's half-scale peak reaches the mix with the library's panning of a mono source.
  EXPECT_GT(heard.Peak(12), 8000);
  // The tone covers frames 10 to 24. The check starts at 27, which leaves frames 25 and 26 for the
  // sound to run out.
  for (int t = 27; t < 60; ++t) EXPECT_EQ(heard.Peak(t), 0) << "frame " << t << " after the tone ended";
}

TEST(AudioTest, GainAndTheEffectsVolumeScaleAVoiceAndAMuteSilencesAll) {
  struct Row {
    const char* name;
    float gain;
    float volume;
    bool muted;
    double expected;  // of the full-gain peak
  };
  // The full row has to stay first: its peak becomes `full`, the measure the later rows are
  // compared with. Gain and volume multiply, so 0.5 and 0.5 give 0.25.
  const Row rows[] = {{"full", 1, 1, false, 1.0},
                      {"half gain", 0.5f, 1, false, 0.5},
                      {"half volume", 1, 0.5f, false, 0.5},
                      {"both quarter", 0.5f, 0.5f, false, 0.25},
                      {"muted", 1, 1, true, 0.0}};
  int full = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // A new engine for each row keeps the volume, the mute and the still playing voice of one row
    // out of the next.
    FileEngine run;
    run.audio().SetVolume(AudioBus::Effects, r.volume);
    run.audio().SetMuted(r.muted);
    EXPECT_EQ(run.audio().Play(ToneSound(), r.gain), !r.muted) << "nothing starts while muted";
    run.engine.RunFrames(12);
    RunAudio heard = run.Finish();
    ASSERT_TRUE(heard.Ok()) << heard.Error();
    int peak = 0;
    // The loudest frame of the run is taken, so the check does not depend on where the tone
    // starts. Twelve frames are run and the tone is 15 long, so it is still sounding at the end.
    for (int t = 0; t < heard.Ticks(); ++t) peak = std::max(peak, heard.Peak(t));
    if (r.expected == 1.0) full = peak;
    ASSERT_GT(full, 0);
    // The tolerance is a share of the full peak, not of the row's own: the quarter row passes
    // between 0.22 and 0.28 of `full`, and the muted one up to 0.03.
    EXPECT_NEAR(peak, r.expected * full, 0.03 * full);
  }
}

TEST(AudioTest, AMuteHoldsTheMusicAtZeroAndItComesBackUnmuted) {
  FileEngine run;
  // The tone is 0.1 s, or 6 frames, long. What is heard at frame 35 can therefore come only from
  // its being repeated.
  run.audio().PlayMusic(ToneSound(0.1f, 220));
  run.engine.RunFrames(10);
  run.audio().SetMuted(true);
  run.engine.RunFrames(20);
  run.audio().SetMuted(false);
  run.engine.RunFrames(10);
  RunAudio heard = run.Finish();
  ASSERT_TRUE(heard.Ok()) << heard.Error();
  EXPECT_GT(heard.Peak(5), 1000) << "the music loops";
  // The mute covers frames 10 to 29. The check begins at 12 and so allows two frames for the sound
  // to die away.
  for (int t = 12; t < 30; ++t) EXPECT_EQ(heard.Peak(t), 0) << "frame " << t << " muted";
  EXPECT_GT(heard.Peak(35), 1000) << "the loop goes on after the mute";
}

TEST(AudioTest, AllVoicesBusyTheOldestMakesWayAndNoMoreThanTheVoicesPlay) {
  FileEngine run(4);
  ASSERT_EQ(run.audio().VoiceCount(), 4);
  // Two seconds are 120 frames, far more than the 35 this test runs, so none of these four ends by
  // itself.
  auto longTone = ToneSound(2.0f, 330, 0.1f);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(run.audio().Play(longTone));
  EXPECT_EQ(run.audio().PlayingVoices(), 4);
  run.engine.RunFrames(5);
  // A fifth takes the first one's voice: the count stays at the voices there are.
  auto high = ToneSound(0.1f, 2000, 0.4f);
  // A play with no free voice still reports success, because a voice is taken over for it.
  EXPECT_TRUE(run.audio().Play(high));
  EXPECT_EQ(run.audio().PlayingVoices(), 4);
  run.engine.RunFrames(30);
  // The high tone lasts 6 frames and ends well within these 30, which leaves three of the first
  // four.
  EXPECT_EQ(run.audio().PlayingVoices(), 3) << "the short one ended; the three long ones go on";
}

TEST(AudioTest, TheMuteKeyTurnsTheSoundOffAndOnAgainWhateverTheScreen) {
  FileEngine run;
  platform::FrameServices services(run.engine);
  // The recorder is made after the engine, so lines from the engine's start are not in the exact
  // list compared at the end.
  poise_test::LogRecorder log;
  platform::Keyboard::Push(platform::Key::Mute);
  // Pushing the key changes nothing by itself; the frame that follows handles it, with `services`
  // attached to the engine.
  run.engine.RunFrames(1);
  EXPECT_TRUE(run.audio().Muted());
  EXPECT_FALSE(run.audio().Play(ToneSound()));
  platform::Keyboard::Push(platform::Key::Mute);
  run.engine.RunFrames(1);
  EXPECT_FALSE(run.audio().Muted());
  EXPECT_EQ(log.Infos(), (std::vector<std::string>{"[Audio] sound muted", "[Audio] sound unmuted"}));
}

TEST(AudioTest, AnAudioThatIsOffSaysWhyOnceAndPlaysNothing) {
  poise_test::LogRecorder log;
  // The constructor itself logs the reason, so the recorder above has to exist before this line.
  Audio off({.output = AudioOptions::Output::Off, .file = {}, .offReason = "POISE_NO_SOUND=1"});
  EXPECT_FALSE(off.IsOn());
  // From here to EndFrame the calls a game makes go to an audio that is off. They must be accepted
  // without effect, and none may add a line to the one logged at the start.
  EXPECT_FALSE(off.Play(ToneSound()));
  off.PlayMusic(ToneSound());
  off.SetMuted(true);
  off.EndFrame(1.0f / 60);
  EXPECT_EQ(off.PlayingVoices(), 0);
  EXPECT_EQ(log.Infos(), std::vector<std::string>{"[Audio] sound is off: POISE_NO_SOUND=1"});
  Audio quiet;  // an engine's default: off, and nothing said
  EXPECT_EQ(log.Infos().size(), 1u);
}

TEST(AudioTest, TheRunnerChoosesTheOutputFromTheRunAndTheEnvironment) {
  struct Row {
    const char* name;
    bool headless;
    const char* file;
    // Null leaves the variable unset, which is a different case from "0", set but not asking for
    // silence.
    const char* noSound;
    AudioOptions::Output output;
    const char* reason;
  };
  // The rows fix the precedence. A file name wins over both a headless run and the variable;
  // without one, headless or POISE_NO_SOUND=1 turns the sound off and gives the reason; a plain
  // window gets the device.
  const Row rows[] = {
      {"a window", false, "", nullptr, AudioOptions::Output::Device, ""},
      {"a window with POISE_NO_SOUND=1", false, "", "1", AudioOptions::Output::Off, "POISE_NO_SOUND=1"},
      {"a window with POISE_NO_SOUND=0", false, "", "0", AudioOptions::Output::Device, ""},
      {"headless", true, "", nullptr, AudioOptions::Output::Off, "headless"},
      {"headless to a file", true, "/tmp/x.wav", nullptr, AudioOptions::Output::File, ""},
      {"a file whatever the variable", false, "/tmp/x.wav", "1", AudioOptions::Output::File, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The variable is set or removed for each row, so a value in the environment of the person
    // running the tests cannot change the outcome.
    testsupport::ScopedEnv env("POISE_NO_SOUND", r.noSound ? std::optional<std::string>(r.noSound) : std::nullopt);
    // AudioFor is asked for its choice alone. No Audio is built from the options here, so the
    // paths in the table are not opened.
    AudioOptions a = platform::AppRunner::AudioFor({.headless = r.headless, .screenshot = {}, .audioFile = r.file});
    EXPECT_EQ(a.output, r.output);
    EXPECT_EQ(a.offReason, r.reason);
    if (r.output == AudioOptions::Output::File) {
      EXPECT_EQ(a.file, r.file);
    }
  }
}

TEST(AudioTest, AFileThatCannotBeWrittenLeavesTheSoundOffWithItsName) {
  poise_test::LogRecorder log;
  // The folder does not exist, so opening fails whatever rights the user has. The failure shows as
  // an audio that is off and one information line, not as an exception.
  Audio a({.output = AudioOptions::Output::File, .file = "/nonexistent-folder/run.wav", .offReason = {}});
  EXPECT_FALSE(a.IsOn());
  ASSERT_EQ(log.Infos().size(), 1u);
  EXPECT_NE(log.Infos()[0].find("sound is off: cannot write /nonexistent-folder/run.wav"), std::string::npos)
      << log.Infos()[0];
}

// --- Decoding ------------------------------------------------------------------------

TEST(SoundTest, ContentSoundsDecodeOnceOrAreRefusedWithTheirFileAndWhy) {
  poise_test::TempContent content;
  const auto tone = testsupport::Tone(4800, 440);
  std::vector<int16_t> stereo;
  // Stereo samples are interleaved, left then right, with the right one the negated left. The 4800
  // tone samples become 9600 values but stay 4800 frames.
  for (int16_t v : tone) stereo.insert(stereo.end(), {v, static_cast<int16_t>(-v)});
  std::vector<int16_t> three(3 * 100, 0);
  std::string corrupt = testsupport::WavBytes(1, 48000, tone);
  // In a WAV file 12 bytes of RIFF header and 8 of the fmt chunk's header come first, which puts
  // the format at offset 20.
  corrupt.replace(20, 2, "\x55\x55", 2);  // the format field: no known coding
  struct Row {
    const char* name;
    std::string bytes;  // empty: no file
    const char* error;  // empty: loads
    int channels;
  };
  // The Aiff row holds sound in another container under a .wav name, so it is told apart from
  // bytes that cannot be decoded at all. The Long row has 8000 * 31 samples at 8000 Hz, one second
  // over the limit; the low rate keeps the file small.
  const Row rows[] = {
      {"Mono", testsupport::WavBytes(1, 48000, tone), "", 1},
      {"Stereo", testsupport::WavBytes(2, 44100, stereo), "", 2},
      {"Missing", "", "sound file not found", 0},
      {"Aiff", testsupport::AiffBytes(48000, tone), "not a WAV file", 0},
      {"Corrupt", corrupt, "not a sound file that can be decoded", 0},
      {"Text", "just some words, no sound", "not a sound file that can be decoded", 0},
      {"Three", testsupport::WavBytes(3, 48000, three), "3 channels; a sound has one or two", 0},
      {"Long", testsupport::WavBytes(1, 8000, std::vector<int16_t>(8000 * 31, 0)),
       "31.0 s long, longer than the 30 s a sound may last", 0},
      {"Empty", testsupport::WavBytes(1, 48000, {}), "the sound holds no samples", 0},
  };
  for (const Row& r : rows)
    if (!r.bytes.empty()) content.Write(std::string("Sounds/") + r.name + ".wav", r.bytes);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<platform::ContentError> errors;
    // The path goes to the loader without an extension; the error's file name below shows that
    // .wav under the content root is what it looks for.
    const std::string path = std::string("Sounds/") + r.name;
    // LoadAny returns a pointer without the type. The cast is valid because typeid(Sound) was the
    // type asked for.
    auto sound = std::static_pointer_cast<Sound>(
        platform::Resources::LoadAny(typeid(Sound), path, {.sink = &errors, .silent = true}));
    if (*r.error == '\0') {
      ASSERT_NE(sound, nullptr) << (errors.empty() ? "" : errors[0].Line());
      EXPECT_EQ(sound->Channels(), r.channels);
      // Mono and stereo both give 4800, since a frame is one sample per channel. The stereo file
      // is at 44100 Hz and keeps its count too, so loading does not resample.
      EXPECT_EQ(sound->Frames(), 4800);
      // The second value tells the layouts apart: in mono it is the tone's next sample, in stereo
      // the right channel of the first frame.
      EXPECT_EQ(sound->Samples()[1], r.channels == 2 ? -tone[0] : tone[1]);
      // Decoded once: the next load is the same samples.
      EXPECT_EQ(platform::Resources::Load<Sound>(path), sound);
    } else {
      EXPECT_EQ(sound, nullptr);
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0].file, (content.Root() / (path + ".wav")).string());
      EXPECT_NE(errors[0].message.find(r.error), std::string::npos) << errors[0].message;
    }
  }
}

}  // namespace
