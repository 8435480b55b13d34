// What a stage sounds like, heard through the engine's file output: the built-in player
// plays a stage from the lobby in a real headless engine while every frame's sound goes to
// a WAV file; the game's moments are read off the game itself, frame by frame, and the file
// must have a sound starting at each of those frames and nothing where nothing happens.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "autoplay/AutoPlayer.h"
#include "objects/BalancingFractureRigidModel.h"
#include "objects/BalancingObject.h"
#include "platform/audio/Audio.h"
#include "platform/physics/PhysicsBody.h"
#include "scene/IngameSceneUI.h"
#include "scene/IngameSceneUI_Ingame.h"
#include "scene/ResultStars.h"
#include "scene/StateMachine_IngameWithStage.h"
#include "sound/GameSounds.h"
#include "support/SoundFiles.h"
#include "tests/game/puzzle/PuzzleTestSupport.h"
#include "tests/game/stage/StageTestSupport.h"

namespace {

using testsupport::RunAudio;

// The moments of one played stage, by frame.
struct Played {
  std::vector<int> landings;  // a piece dropping in a finish show stops on something
  int firstBreak = -1;        // the first piece broken apart
  int verdict = -1;           // the success or defeat label appears
  bool success = false;
  int stars = 0;              // the stars the result fills, one every ResultStars::kStepSeconds
  int frames = 0;
  int sampleFrames = 0;
};

class StageSoundTest : public ::testing::Test {
 protected:

  // Plays stage 1 by the built-in player with its sound going to a file, until the verdict
  // has been shown for `after` frames.
  Played Play(const std::string& file, bool muted, int after = 150) {
    Played p;
    content.Set("Settings/StageSettings", {{"_stageIds", {1}}});
    platform::EngineConfig config{.headless = true,
                                  .audio = {.output = platform::AudioOptions::Output::File,
                                            .file = file,
                                            .offReason = {},
                                            .voices = 32}};
    puzzletest::PuzzleGame game(content.Root(), config);
    platform::Audio& audio = game.game.engine.GetAudio();
    EXPECT_TRUE(audio.IsOn());
    // The music would fill every frame; the effects are what is listened for here.
    audio.SetVolume(platform::AudioBus::Music, 0);
    audio.SetMuted(muted);
    std::FILE* out = std::tmpfile();
    autoplay::AutoPlayer player(game.game.engine, {.mode = autoplay::Mode::Stage, .stages = 1, .out = out});
    std::vector<float> lastFall;
    int verdictSeen = -1;
    for (int frame = 0; frame < 60 * 60 && !player.Failed(); ++frame) {
      game.Frames(1);
      p.frames = frame + 1;
      auto* stage = game.game.Scene().FindComponent<BalancingStage>();
      auto* ui = game.main ? game.main->IngameSceneUI()->IngameUI() : nullptr;
      if (ui && p.verdict < 0) {
        const bool won = ui->TXT_Success && ui->TXT_Success->GetObject().ActiveInHierarchy();
        const bool lost = ui->TXT_Defeat && ui->TXT_Defeat->GetObject().ActiveInHierarchy();
        if (won || lost) {
          p.verdict = frame;
          p.success = won;
          verdictSeen = frame;
        }
      }
      if (verdictSeen >= 0 && frame - verdictSeen >= after) break;
      if (auto* stars = game.game.Scene().FindComponent<ResultStars>(); stars && p.verdict >= 0)
        p.stars = stars->TargetCount();
      if (!stage) continue;
      const auto& objects = stage->BalancingObjects();
      lastFall.resize(objects.size(), 0);
      for (size_t i = 0; i < objects.size(); ++i) {
        BalancingObject* o = objects[i].Get();
        if (!o) continue;
        const EBObjPhysicState state = o->PhysicState();
        if (p.firstBreak < 0 && state == EBObjPhysicState::FailFinish)
          for (const auto& f : o->FractureRigidModels())
            if (f && f->IsStarted()) p.firstBreak = frame;
        auto* body = o->MainBasicModel() ? o->MainBasicModel()->GetComponent<platform::PhysicsBody>() : nullptr;
        const bool dropping = state == EBObjPhysicState::Success || state == EBObjPhysicState::Fail_Shake;
        const float fall = body && dropping ? -body->Velocity().y : 0;
        // Falling at half a metre a second or more, then all but stopped: it landed hard
        // enough to be heard.
        if (lastFall[i] >= 0.5f && fall < 0.3f * lastFall[i]) p.landings.push_back(frame);
        lastFall[i] = fall;
      }
    }
    EXPECT_FALSE(player.Failed()) << player.Failure();
    std::fclose(out);
    p.sampleFrames = static_cast<int>(audio.FramesWritten());
    return p;
  }

  stagetest::StageContent content;
  testsupport::TempDir dir;
};

// Whether a sound starts within a frame of `frame` (the contact may come in the first fixed
// step of the frame after the one that showed the fall).
bool StartsAt(const RunAudio& heard, int frame) {
  const int onset = heard.OnsetFrom(frame - 1, frame + 1, 2.5, 600);
  return onset >= 0;
}

TEST_F(StageSoundTest, ASuccessIsHeardAtItsFramesAndTheStandingStackIsSilent) {
  content.EveryFinishSucceeds();
  const std::string file = (dir.Path() / "success.wav").string();
  Played p = Play(file, false);
  ASSERT_GE(p.verdict, 0) << "no verdict in a minute of play";
  EXPECT_TRUE(p.success);
  RunAudio heard(file);
  ASSERT_TRUE(heard.Ok()) << heard.Error();
  EXPECT_EQ(heard.Ticks(), p.frames) << "one frame of sound for every frame played";
  ASSERT_FALSE(p.landings.empty()) << "the success show drops the arrangement onto the post";
  for (int f : p.landings) EXPECT_TRUE(StartsAt(heard, f)) << "no knock at the landing of frame " << f;
  EXPECT_TRUE(StartsAt(heard, p.verdict)) << "no success sound with the label at frame " << p.verdict;
  // The first star fills with the label: the two sounds start together.
  EXPECT_GT(heard.Match(*GameSounds::SoundOf(SoundCue::Success), p.verdict), 0.5)
      << "what starts with the label is not the success sound";
  EXPECT_LT(heard.Match(*GameSounds::SoundOf(SoundCue::Defeat), p.verdict), 0.2);
  ASSERT_GE(p.stars, 1) << "a success has a star at least";
  EXPECT_GT(heard.Match(*GameSounds::SoundOf(SoundCue::Star), p.verdict), 0.3) << "no first star";
  const int step = static_cast<int>(std::lround(ResultStars::kStepSeconds * 60));
  for (int k = 1; k < p.stars; ++k)
    EXPECT_TRUE(StartsAt(heard, p.verdict + k * step)) << "no sound as star " << k + 1 << " fills";
  // Once the verdict's chime is over the arrangement stands: nothing more is heard.
  const int quietFrom = p.verdict + 70;
  ASSERT_LT(quietFrom, heard.Ticks());
  for (int t = quietFrom; t < heard.Ticks(); ++t) ASSERT_EQ(heard.Peak(t), 0) << "a sound at frame " << t;
}

TEST_F(StageSoundTest, ADefeatBreaksWithACrackAndEndsInTheDefeatSound) {
  content.NoFinishSucceeds();
  const std::string file = (dir.Path() / "defeat.wav").string();
  Played p = Play(file, false);
  ASSERT_GE(p.verdict, 0) << "no verdict in a minute of play";
  EXPECT_FALSE(p.success);
  RunAudio heard(file);
  ASSERT_TRUE(heard.Ok()) << heard.Error();
  ASSERT_GE(p.firstBreak, 0) << "a defeat breaks the pieces";
  EXPECT_TRUE(StartsAt(heard, p.firstBreak)) << "no crack with the break of frame " << p.firstBreak;
  // A knock starts with it (the piece breaks as it lands) and the defeat follows at once:
  // the crack is found by its shape, which nothing else correlates with above a few per cent.
  const double crack = std::max(heard.Match(*GameSounds::SoundOf(SoundCue::CrackSmall), p.firstBreak),
                                heard.Match(*GameSounds::SoundOf(SoundCue::CrackBig), p.firstBreak));
  EXPECT_GT(crack, 0.35) << "what starts with the break is not a crack";
  EXPECT_TRUE(StartsAt(heard, p.verdict)) << "no defeat sound with the label at frame " << p.verdict;
  EXPECT_GT(heard.Match(*GameSounds::SoundOf(SoundCue::Defeat), p.verdict), 0.8)
      << "what starts with the label is not the defeat sound";
  EXPECT_LT(heard.Match(*GameSounds::SoundOf(SoundCue::Success), p.verdict), 0.3);
}

TEST_F(StageSoundTest, MutedNothingAtAllIsHeard) {
  content.EveryFinishSucceeds();
  const std::string file = (dir.Path() / "muted.wav").string();
  Played p = Play(file, true, 10);
  ASSERT_GE(p.verdict, 0);
  RunAudio heard(file);
  ASSERT_TRUE(heard.Ok()) << heard.Error();
  EXPECT_EQ(heard.Ticks(), p.frames);
  for (int t = 0; t < heard.Ticks(); ++t) ASSERT_EQ(heard.Peak(t), 0) << "a sound at frame " << t;
}

}  // namespace
