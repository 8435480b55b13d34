// The boot scene, frame by frame: App's start-up, the Loader's hand-over to the in-game
// scene, and the crash-report copy of errors.
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/App.h"
#include "platform/core/Time.h"
#include "platform/services/CrashReport.h"
#include "platform/services/FatalSignals.h"
#include "platform/services/Services.h"
#include "scene/IngameSceneMain.h"
#include "tests/game/GameTestSupport.h"

using Quarvendo::Core::App;
using namespace gametest;
namespace services = platform::services;

namespace {

platform::Routine CountFrames(int* n) {
  for (;;) {
    ++*n;
    co_await platform::NextFrame{};
  }
}

class AppBootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game = std::make_unique<GameEngine>();
    // Each load with the frame it happened in (frame 0: before the first tick).
    std::vector<std::string> paths = game->catalog.Paths();
    game->engine.SetSceneLoader(
        [this, paths](platform::Scene& scene, int index) {
          loads.emplace_back(index, game->engine.GetTime().FrameCount());
          return platform::SceneCatalog::LoadInto(scene, paths[static_cast<size_t>(index)]);
        },
        static_cast<int>(paths.size()));
  }
  void TearDown() override {
    game.reset();
    services::UninstallFatalSignalHandlers();
  }
  void Boot() { ASSERT_TRUE(game->engine.LoadSceneNow(0)); }
  // The dependency check runs on a worker; waiting for it makes the frame of its report
  // predictable (the next one).
  void WaitForBackend() {
    static_cast<services::LocalDependencyCheck&>(game->engine.Services().Backend()).WaitIdle();
  }
  std::filesystem::path CrashLog() const { return state.Path() / "poise" / "crash-report.log"; }

  TempDir state;
  ScopedEnv xdg{"XDG_STATE_HOME", state.Path().string()};
  ScopedEnv font{"POISE_FONT", std::nullopt};
  std::unique_ptr<GameEngine> game;
  std::vector<std::pair<int, int64_t>> loads;
};

TEST_F(AppBootTest, FlagRisesInTheFourthFrameAndTheLoaderLoadsTheIngameSceneOnce) {
  LogRecorder log;
  Boot();
  for (int frame = 1; frame <= 3; ++frame) {
    game->Frames(1);
    EXPECT_FALSE(App::IsInitialized(game->engine)) << "frame " << frame;
    EXPECT_EQ(game->Scene().BuildIndex(), 0) << "frame " << frame;
  }
  game->Frames(1);
  EXPECT_TRUE(App::IsInitialized(game->engine));
  EXPECT_EQ(game->engine.GetTime().TargetFrameRate(), 60);

  game->Frames(30);
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_EQ(loads[0], std::make_pair(0, int64_t{0}));
  // Routines resume in start order and App starts before the loader, so the loader reads
  // the flag right after App raises it, in frame 4.
  EXPECT_EQ(loads[1], std::make_pair(1, int64_t{4}));
  EXPECT_TRUE(App::IsInitialized(game->engine));

  // App lives on in the in-game scene; the loader stayed behind.
  EXPECT_EQ(game->Scene().BuildIndex(), 1);
  EXPECT_NE(game->Scene().Find("App"), nullptr);
  EXPECT_EQ(game->Scene().Find("Loader"), nullptr);
  ASSERT_NE(game->Scene().FindComponent<IngameSceneMain>(), nullptr);
  EXPECT_EQ(game->Scene().FindComponent<IngameSceneMain>()->CurrentState(), EIngameSceneState::Lobby);
  EXPECT_EQ(log.Errors(), std::vector<std::string>{});
  EXPECT_EQ(log.Count("[Loader] loading the in-game scene (build index 1)"), 1);
  EXPECT_EQ(log.Count("[SocialSdk] app activated (activation 1)"), 1);
  EXPECT_EQ(log.Count("[Backend] dependencies available"), 1);
}

TEST_F(AppBootTest, CrashReportGetsErrorsAndExceptionsOnlyAsConditionThenStackTrace) {
  LogRecorder log{platform::LogTypes::All()};
  Boot();
  platform::Log::Error("logged before the start routine");
  game->Frames(2);
  log.Clear();
  platform::Log::Warning("a warning");
  platform::Log::Info("an information line");
  platform::Log::Write(platform::LogType::Assert, "an assertion");
  platform::Log::Error("first error");
  platform::Log::Exception("an exception");

  ASSERT_EQ(log.lines.size(), 5u);
  auto record = [](const LoggedLine& l) {
    std::string r = l.condition + "\n" + l.stackTrace;
    return r.back() == '\n' ? r : r + "\n";
  };
  ASSERT_FALSE(log.lines[3].stackTrace.empty());
  EXPECT_EQ(ReadFile(CrashLog()),
            platform::services::FileCrashReport::RunHeader() + record(log.lines[3]) + record(log.lines[4]));
}

// Information lines, however many, never cost a stack trace; the crash report still
// gets an error's trace with its frames named, and a fatal signal's trace after it.
TEST_F(AppBootTest, OnlyWhatTheCrashReportKeepsIsTracedAndAFatalSignalStillReachesIt) {
  Boot();
  game->Frames(5);
  ASSERT_TRUE(services::FatalSignalHandlersInstalled());
  const uint64_t before = platform::Log::StackTracesRendered();
  platform::Log::SetStderr(false);
  for (int i = 0; i < 20; ++i) platform::Log::Info("[Test] an information line");
  platform::Log::Warning("[Test] a warning");
  platform::Log::SetStderr(true);
  EXPECT_EQ(platform::Log::StackTracesRendered(), before);

  GTEST_FLAG_SET(death_test_style, "fast");  // forked without exec: the child is this booted game
  EXPECT_EXIT(
      {
        platform::Log::SetStderr(false);
        platform::Log::Error("[Test] the last error before the crash");
        ::raise(SIGSEGV);
      },
      [](int status) { return WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0); }, "");
  std::string report = ReadFile(CrashLog());
  auto error = report.find("[Test] the last error before the crash\n");
  auto signal = report.find("poise: fatal signal SIGSEGV\n");
  ASSERT_NE(error, std::string::npos) << report;
  ASSERT_NE(signal, std::string::npos) << report;
  EXPECT_LT(error, signal);
  std::string errorTrace = report.substr(error, signal - error);
  EXPECT_NE(errorTrace.find("TestBody"), std::string::npos) << "frames named: " << errorTrace;
  std::string signalTrace = report.substr(signal);
  EXPECT_GE(std::count(signalTrace.begin(), signalTrace.end(), '\n'), 4) << signalTrace;
  EXPECT_EQ(report.find("an information line"), std::string::npos);
}

TEST_F(AppBootTest, AFailedDependencyCheckLogsItsStatusAndStartUpGoesOn) {
  // No font anywhere the UI font is looked up.
  ScopedEnv missingFont{"POISE_FONT", (state.Path() / "no-such-font.ttf").string()};
  ScopedEnv dataHome{"XDG_DATA_HOME", state.Path().string()};
  ScopedEnv dataDirs{"XDG_DATA_DIRS", state.Path().string()};
  LogRecorder log;
  Boot();
  WaitForBackend();
  game->Frames(1);
  EXPECT_EQ(log.Count("Could not resolve all Backend dependencies UnavailableFont"), 1);
  game->Frames(10);
  EXPECT_EQ(game->Scene().BuildIndex(), 1);
  EXPECT_EQ(log.Count("Could not resolve all Backend dependencies UnavailableFont"), 1);
}

TEST_F(AppBootTest, ASecondAppDestroysItselfAndLeavesTheFirstInCharge) {
  Boot();
  game->Frames(10);
  ASSERT_TRUE(App::IsInitialized(game->engine));
  LogRecorder log;
  platform::SceneObject* second = game->Scene().CreateObject("SecondApp");
  second->AddComponent<App>();
  // Steps 4 and 5 of its creation ran all the same.
  EXPECT_EQ(log.Count("[SocialSdk] app activated (activation 2)"), 1);
  EXPECT_EQ(log.CountContaining("[Backend] checking dependencies"), 1);
  game->Frames(1);
  EXPECT_EQ(game->Scene().Find("SecondApp"), nullptr);
  EXPECT_TRUE(App::IsInitialized(game->engine));
  EXPECT_EQ(log.Errors(), std::vector<std::string>{});

  // Routines handed to App run on the first one, across scene loads.
  int steps = 0;
  App::RunRoutine(game->engine, CountFrames(&steps));
  EXPECT_EQ(steps, 1);
  ASSERT_TRUE(game->engine.LoadSceneNow(1));
  game->Frames(3);
  EXPECT_EQ(steps, 4);
}

TEST_F(AppBootTest, PauseDoesNothingAndResumeActivatesTheSocialAppAgain) {
  Boot();
  game->Frames(10);
  LogRecorder log;
  game->engine.NotifyPause(true);
  EXPECT_TRUE(log.lines.empty());
  game->engine.NotifyPause(false);
  EXPECT_EQ(log.Count("[SocialSdk] app activated (activation 2)"), 1);

  // With a fresh SDK the resume initialises it first; the activation follows its completion.
  services::Services& run = game->engine.Services();
  run.Use(std::make_unique<services::LocalSocialSdk>(run.Queue()));
  log.Clear();
  game->engine.NotifyPause(false);
  EXPECT_EQ(log.Count("[SocialSdk] initialising"), 1);
  EXPECT_EQ(log.CountContaining("app activated"), 0);
  game->Frames(1);
  EXPECT_EQ(log.Count("[SocialSdk] app activated (activation 1)"), 1);
}

TEST_F(AppBootTest, TheCrashReportListenerGoesWithTheApp) {
  Boot();
  game->Frames(5);
  game.reset();
  platform::Log::SetStderr(false);
  platform::Log::Error("after the App is gone");
  platform::Log::SetStderr(true);
  EXPECT_EQ(ReadFile(CrashLog()).find("after the App is gone"), std::string::npos);
}

}  // namespace
