// "다시 보기" on the result screen: once an attempt has ended and was kept, the button under
// Next (or Retry) hands the viewer that attempt's replay file when tapped, and the game stays
// on its result; when nothing was kept the button shows but cannot be pressed.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "autoplay/AutoPlayer.h"
#include "platform/app/ReplaySession.h"
#include "platform/ui/UiButton.h"
#include "support/TempFiles.h"
#include "tests/game/puzzle/PuzzleTestSupport.h"
#include "tests/game/stage/StageTestSupport.h"

namespace {

constexpr const char* kWatch = "UI/Ingame/BTN_Next/BTN_WatchAgain";

class WatchAgainTest : public ::testing::TestWithParam<bool> {
 protected:
  stagetest::StageContent content;
};

TEST_P(WatchAgainTest, TheResultOffersTheAttemptJustMadeOnlyWhenItWasKept) {
  const bool kept = GetParam();
  content.Set("Settings/StageSettings", {{"_stageIds", {3}}});
  testsupport::TempDir replays;
  puzzletest::PuzzleGame game(content.Root());
  platform::ReplaySession& session = game.game.engine.Replays();
  if (kept)
    session.Record({.folder = replays.Path(), .keep = 100, .seed = 1, .content = std::string(64, 'e'),
                    .start = nlohmann::json::object()});
  std::vector<std::string> watched;
  // Set in both runs, so an empty list in the unkept one comes from the button and not from a
  // missing viewer.
  session.SetViewer([&](const std::string& file) {
    watched.push_back(file);
    return true;
  });
  std::FILE* out = std::tmpfile();
  autoplay::AutoPlayer player(game.game.engine, {.mode = autoplay::Mode::Stage, .stages = 1, .out = out});
  // Up to 7200 frames, two minutes at 60 a second. A failed player also ends the wait, so the next
  // check can print its reason.
  ASSERT_TRUE(game.FramesUntil([&] { return player.Done() || player.Failed(); }, 60 * 120)) << "the stage never ended";
  ASSERT_FALSE(player.Failed()) << player.Failure();
  ASSERT_TRUE(game.FramesUntil([&] { return game.Shows(kWatch); })) << "no watch button with Next";
  auto* button = game.Find(kWatch)->GetComponent<platform::UiButton>();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->Interactable(), kept);
  game.Tap(kWatch);
  if (kept) {
    ASSERT_TRUE(session.LastAttempt());
    // Must stop the test on failure, since the next lines read the first entry.
    ASSERT_EQ(watched.size(), 1u);
    EXPECT_EQ(watched[0], session.LastAttempt()->file);
    platform::ReplayRead read = platform::ReadReplayFile(watched[0]);
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.data.result["path"], "Stage/Stage_003");
    EXPECT_EQ(read.data.result["hash"], session.LastAttempt()->hash);
  } else {
    // The message is built only when the check fails, so the first entry is never read from an
    // empty list.
    EXPECT_TRUE(watched.empty()) << "a button that cannot be pressed watched " << watched[0];
  }
  EXPECT_TRUE(game.Shows("UI/Ingame/BTN_Next")) << "the game stays on its result";
  std::fclose(out);
}

INSTANTIATE_TEST_SUITE_P(Replays, WatchAgainTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Kept" : "NotKept"; });

}  // namespace
