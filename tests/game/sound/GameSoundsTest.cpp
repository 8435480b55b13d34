// The game's rules for sound on a real engine whose mixer writes to a file: which impacts
// are heard (hard enough, not the same pair again at once, a few a frame), how a break
// sounds by its fragments, and a bad sound file staying silent after one warning.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/app/Engine.h"
#include "platform/audio/Audio.h"
#include "platform/resources/Resources.h"
#include "sound/GameSounds.h"
#include "support/LogCapture.h"
#include "support/SoundFiles.h"
#include "support/TempContent.h"
#include "tests/game/GameTestSupport.h"

namespace {

using testsupport::RunAudio;

// Bundles a headless engine with a folder of its own, where the mixer writes what is played. The
// tests step frames and call GameSounds on the active scene, then judge by return values, playing
// voices, the log or the finished WAV file. Frames matter throughout, because both the wait
// between two sounds of one pair and the limit per frame pass only as frames are run.
struct FileGame {
  FileGame()
      : file((dir.Path() / "run.wav").string()),
        engine({.headless = true,
                .audio = {.output = platform::AudioOptions::Output::File, .file = file, .offReason = {}, .voices = 32}}) {
    // The root is shared by the whole process, so a test with content of its own must set it after
    // building this.
    platform::Resources::SetRoot(gametest::kContent);
  }
  platform::Audio& audio() { return engine.GetAudio(); }
  // Members are built in this order and destroyed in reverse: the path needs the folder, the
  // engine needs the path, and the engine is gone before its folder is.
  testsupport::TempDir dir;
  std::string file;
  platform::Engine engine;
};

TEST(GameSoundsTest, AnImpactIsHeardWhenHardAndOncePerPairAtATime) {
  int a = 0, b = 0, c = 0;  // three bodies, by address
  struct Step {
    const char* name;
    const void* x;
    const void* y;
    float speed;
    int framesBefore;
    bool heard;
  };
  // The rows share one game, so order counts. The soft touch and the hard hit fall in the same
  // frame, which shows that an unheard touch does not start the pair's wait. The hit's pair is
  // then refused 1 and 2 frames later and heard again after 1 + 1 + 10 = 12. The last row uses a
  // pair not tried before, so only its speed can silence it.
  const Step steps[] = {
      {"a touch too soft to hear", &a, &b, GameSounds::kQuietSpeed * 0.9f, 0, false},
      {"a hard hit", &a, &b, 2.0f, 0, true},
      {"the same pair again at once", &a, &b, 3.0f, 1, false},
      {"the same pair the other way round", &b, &a, 3.0f, 1, false},
      {"another pair meanwhile", &a, &c, 2.0f, 0, true},
      {"the first pair once its time is up", &a, &b, 2.0f, 10, true},
      {"a body against itself", &c, &c, 4.0f, 20, false},
      {"not a number", &b, &c, std::numeric_limits<float>::quiet_NaN(), 0, false},
  };
  FileGame game;
  game.engine.RunFrames(1);
  for (const Step& s : steps) {
    game.engine.RunFrames(s.framesBefore);
    EXPECT_EQ(GameSounds::Impact(game.engine.ActiveScene(), s.x, s.y, s.speed, false), s.heard) << s.name;
  }
}

TEST(GameSoundsTest, NoMoreThanAFewImpactsStartInOneFrame) {
  FileGame game;
  game.engine.RunFrames(1);
  std::vector<int> bodies(10);
  int started = 0;
  // Nine different pairs in one frame, so no pair's own wait can refuse them; each true result
  // adds one.
  for (size_t i = 1; i < bodies.size(); ++i) started += GameSounds::Impact(game.engine.ActiveScene(), &bodies[0], &bodies[i], 3.0f, true);
  EXPECT_EQ(started, GameSounds::kImpactsPerFrame);
  EXPECT_EQ(game.audio().PlayingVoices(), GameSounds::kImpactsPerFrame);
  game.engine.RunFrames(1);
  EXPECT_TRUE(GameSounds::Impact(game.engine.ActiveScene(), &bodies[0], &bodies[9], 3.0f, true)) << "the next frame has room again";
}

TEST(GameSoundsTest, AHarderImpactIsLouderAndABreakOfManyFragmentsCracksBig) {
  // Each sound alone in a run of its own, its loudest frame compared.
  auto peakOf = [](auto play) {
    FileGame game;
    game.engine.RunFrames(1);
    play(game.engine.ActiveScene());
    game.engine.RunFrames(30);
    // Closed before reading, so that the file is complete.
    game.audio().Close();
    RunAudio heard(game.file);
    int peak = 0;
    for (int t = 0; t < heard.Ticks(); ++t) peak = std::max(peak, heard.Peak(t));
    // The recording is returned along with its peak because the file's folder goes with the game
    // at the end of this call.
    return std::pair(peak, heard);
  };
  int x = 0, y = 0;
  const int soft = peakOf([&](platform::Scene& scene) { GameSounds::Impact(scene, &x, &y, 0.6f, false); }).first;
  const int hard = peakOf([&](platform::Scene& scene) { GameSounds::Impact(scene, &x, &y, 3.5f, false); }).first;
  // Without this a silent soft impact would let the next check pass, as 1.8 times 0 is 0.
  EXPECT_GT(soft, 0);
  EXPECT_GT(hard, 1.8 * soft);
  auto [small, smallHeard] = peakOf([](platform::Scene& scene) { GameSounds::Break(scene, 2); });
  auto [big, bigHeard] = peakOf([](platform::Scene& scene) { GameSounds::Break(scene, GameSounds::kBigBreakFragments); });
  // Frame 0 was run before the sound was asked for, so it starts at frame 1.
  EXPECT_GT(smallHeard.Match(*GameSounds::SoundOf(SoundCue::CrackSmall), 1), 0.95);
  EXPECT_GT(bigHeard.Match(*GameSounds::SoundOf(SoundCue::CrackBig), 1), 0.95);
  EXPECT_GT(big, small);
  FileGame game;
  EXPECT_FALSE(GameSounds::Break(game.engine.ActiveScene(), 0)) << "nothing broke";
}

TEST(GameSoundsTest, ABadSoundFileStaysSilentAfterOneWarningNamingIt) {
  poise_test::TempContent content;
  content.Write("Sounds/Tap.wav", "RIFF....WAVEfmt broken");
  content.Write("Sounds/Pick.wav", testsupport::WavBytes(1, 48000, testsupport::Tone(4800, 600)));
  poise_test::LogRecorder log;
  FileGame game;
  // Comes after the game is built, whose constructor points the root at the game's own content.
  platform::Resources::SetRoot(content.Root());
  // Repeated so that a warning per play would show as three, while the sound file beside the bad
  // one keeps playing.
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(GameSounds::Play(game.engine.ActiveScene(), SoundCue::Tap));
    EXPECT_TRUE(GameSounds::Play(game.engine.ActiveScene(), SoundCue::Pick));
  }
  EXPECT_FALSE(GameSounds::Play(game.engine.ActiveScene(), SoundCue::Place)) << "a missing file";
  EXPECT_EQ(log.CountContaining("Sounds/Tap stays silent", platform::LogType::Warning), 1);
  EXPECT_EQ(log.CountContaining("Tap.wav", platform::LogType::Warning), 1) << "the warning names the file";
  EXPECT_EQ(log.CountContaining("Sounds/Place stays silent: ", platform::LogType::Warning), 1);
  // One for Tap and one for Place, with none for Pick.
  EXPECT_EQ(log.CountContaining("stays silent"), 2);
  EXPECT_EQ(log.Errors(), std::vector<std::string>{});
}

}  // namespace
