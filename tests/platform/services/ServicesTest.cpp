// The main-thread queue and the services that report through it: the dependency check, the
// social SDK and analytics.
#include <atomic>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/app/Engine.h"
#include "platform/core/Log.h"
#include "platform/services/FatalSignals.h"
#include "platform/services/Services.h"
#include "tests/platform/EngineTestEnvironment.h"
#include "tests/support/FileFaults.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFiles.h"

using namespace platform::services;
using testsupport::ReadFile;
using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

using LogLines = poise_test::LogRecorder;

// Holds no state of its own: each test builds the queue, engine, folder or environment it needs,
// so nothing carries over through the fixture.
class ServicesTest : public ::testing::Test {};

TEST_F(ServicesTest, PostedTasksRunInOrderOnTheThreadThatDrains) {
  MainThreadQueue queue;
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  // The tasks take i by copy, because the loop is over by the time they run, and the two vectors
  // by reference, because the test reads them after the drain.
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i)
      queue.Post([&, i] {
        order.push_back(i);
        threads.push_back(std::this_thread::get_id());
      });
  });
  // Joining first makes the count below exact: all three posts have happened, and the worker can
  // no longer touch the queue.
  worker.join();
  EXPECT_TRUE(order.empty()) << "nothing runs before the drain";
  EXPECT_EQ(queue.Pending(), 3u);
  // This fourth task posts a fifth while the drain is under way. Drain returns 4, the tasks it
  // ran: three from the worker and this one. The fifth stays pending, so a task that posts itself
  // again cannot keep one drain going forever.
  queue.Post([&] { queue.Post([&] { order.push_back(99); }); });
  EXPECT_EQ(queue.Drain(), 4u);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  // The ids were taken inside the tasks, so they name the thread that ran them and not the worker
  // that posted them.
  for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_EQ(queue.Pending(), 1u) << "a task posted while draining waits for the next drain";
  queue.Drain();
  EXPECT_EQ(order.back(), 99);

  // An engine's own queue is drained by every frame of that engine.
  platform::Engine engine;
  engine.Services().Queue().Post([&] { order.push_back(7); });
  engine.Tick(1 / 60.0f);
  EXPECT_EQ(order.back(), 7);
  EXPECT_EQ(engine.Services().Queue().Pending(), 0u);
}

TEST_F(ServicesTest, DependencyChecksFindWhatIsMissing) {
  TempDir tmp;
  auto content = tmp.Path() / "content";
  tmp.Write("content/scenes.json", "{}");
  // A plain text file will do as a font here: the dependency check wants a file it can read and
  // does not parse it.
  auto font = tmp.Write("font.ttf", "not really a font, but readable");
  // A failing row spoils one requirement and leaves the others met, so its status has one cause.
  // "no scene list" passes the temporary folder itself: it exists, but scenes.json lies one level
  // down in content, so the complaint is about the list and not the folder. The graphics row
  // expects Available, so it passes where the machine can provide graphics.
  struct Case {
    const char* name;
    DependencyRequirements req;
    DependencyStatus status;
    std::string detailPart;
  } cases[] = {
      {"all there", {content, {font}, false}, DependencyStatus::Available, ""},
      {"second font candidate", {content, {tmp.Path() / "nope.ttf", font}, false}, DependencyStatus::Available, ""},
      {"no content folder", {tmp.Path() / "missing", {font}, false}, DependencyStatus::UnavailableContent, "missing"},
      {"no scene list", {tmp.Path(), {font}, false}, DependencyStatus::UnavailableContent, "scenes.json"},
      {"no font", {content, {tmp.Path() / "nope.ttf"}, false}, DependencyStatus::UnavailableFont, "nope.ttf"},
      {"no font candidates", {content, {}, false}, DependencyStatus::UnavailableFont, "no readable font"},
      {"graphics on this machine", {content, {font}, true}, DependencyStatus::Available, ""},
  };
  for (const Case& c : cases) {
    // Starts with a leftover text, so a check that finds nothing missing has to clear it: "stale"
    // would fail the comparison with the empty string.
    std::string detail = "stale";
    EXPECT_EQ(CheckDependencies(c.req, &detail), c.status) << c.name;
    // An empty part would be found in any string, so rows that expect no message need an exact
    // comparison instead of a search.
    if (c.detailPart.empty()) EXPECT_EQ(detail, "") << c.name;
    else EXPECT_NE(detail.find(c.detailPart), std::string::npos) << c.name << ": " << detail;
  }
  EXPECT_STREQ(DependencyStatusName(DependencyStatus::UnavailableFont), "UnavailableFont");
  EXPECT_STREQ(DependencyStatusName(DependencyStatus::Available), "Available");
}

TEST_F(ServicesTest, FontCandidatesAreTheFilesTheUiFontIsLookedUpIn) {
  ScopedEnv font("POISE_FONT", "/opt/fonts/Mine.ttf");
  ScopedEnv home("XDG_DATA_HOME", "/home/u/.local/share");
  ScopedEnv dirs("XDG_DATA_DIRS", "/usr/share");
  // The order is the precedence: the override, then the user's data folder, then the shared one,
  // with NanumGothic before NanumBarunGothic in both. The whole list is compared, so an extra path
  // fails as well as a missing one.
  EXPECT_EQ(FontCandidates(), (std::vector<std::filesystem::path>{
                                  "/opt/fonts/Mine.ttf",
                                  "/home/u/.local/share/fonts/truetype/nanum/NanumGothic.ttf",
                                  "/home/u/.local/share/fonts/truetype/nanum/NanumBarunGothic.ttf",
                                  "/usr/share/fonts/truetype/nanum/NanumGothic.ttf",
                                  "/usr/share/fonts/truetype/nanum/NanumBarunGothic.ttf",
                              }));
}

TEST_F(ServicesTest, TheDependencyCheckCompletesOnTheMainThreadAtTheNextFrame) {
  TempDir tmp;
  tmp.Write("content/scenes.json", "{}");
  platform::Engine engine;
  LogLines log;
  // The check posts its results to the engine's own queue, so it is that engine's Tick that
  // delivers them.
  LocalDependencyCheck check(engine.Services().Queue());
  std::vector<DependencyStatus> results;
  std::vector<std::thread::id> threads;
  auto then = [&](DependencyStatus s) {
    results.push_back(s);
    threads.push_back(std::this_thread::get_id());
  };
  // The first request names a font that does not exist and the second one written on the spot, so
  // one result of each kind is expected.
  check.CheckDependenciesAsync({tmp.Path() / "content", {tmp.Path() / "gone.ttf"}, false}, then);
  check.CheckDependenciesAsync({tmp.Path() / "content", {tmp.Write("f.ttf", "x")}, false}, then);
  // Waits for the workers, not for the continuations. Afterwards both results are in the queue, so
  // a single Tick delivers both; without the wait, the frame could come before a worker had
  // posted.
  check.WaitIdle();
  EXPECT_TRUE(results.empty()) << "the continuation waits for the main thread";
  engine.Tick(1 / 60.0f);
  // Each check runs on a worker of its own, so they may finish in either order.
  EXPECT_THAT(results, ::testing::UnorderedElementsAre(DependencyStatus::UnavailableFont, DependencyStatus::Available));
  for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_EQ(log.Count("[Backend] dependencies available"), 1);
  EXPECT_EQ(log.Count("[Backend] UnavailableFont: no readable font; tried " + (tmp.Path() / "gone.ttf").string()), 1);
}

TEST_F(ServicesTest, TheSocialSdkIsReadyAfterTheNextDrainAndOnlyThenActivates) {
  LogLines log;
  MainThreadQueue queue;
  LocalSocialSdk sdk(queue);
  // Activating too early is a logged no-op and is not made up for later: the count after the drain
  // is 1, which is the activation made by the completion alone.
  sdk.ActivateApp();
  EXPECT_EQ(sdk.ActivationCount(), 0);
  EXPECT_EQ(log.Count("[SocialSdk.ActivateApp] the SDK is not initialised yet; activation skipped"), 1);
  int completions = 0;
  // Activating from inside the completion tests an order: the SDK has to count as initialised
  // before it calls the completion, or this activation would be skipped too.
  sdk.Init([&] {
    ++completions;
    sdk.ActivateApp();
  });
  // Init by itself has only queued the work; the flag changes in the drain, together with the call
  // of the completion.
  EXPECT_FALSE(sdk.IsInitialized());
  queue.Drain();
  EXPECT_TRUE(sdk.IsInitialized());
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(sdk.ActivationCount(), 1);
  EXPECT_EQ(log.Count("[SocialSdk] app activated (activation 1)"), 1);

  // A completion still queued when its SDK goes does nothing.
  {
    LocalSocialSdk gone(queue);
    gone.Init([&] { ++completions; });
  }
  // The queue outlives the inner SDK, so the task it posted is still there to be drained and has
  // to find out that its owner is gone before using it.
  queue.Drain();
  EXPECT_EQ(completions, 1);
}

TEST_F(ServicesTest, AnalyticsRecordsTheRunStartBesideTheCrashLogUnlessTurnedOff) {
  TempDir tmp;
  // Points the state folder into the temporary one, so events are written there and not among the
  // user's own files.
  ScopedEnv xdg("XDG_STATE_HOME", tmp.Path().string());
  auto file = tmp.Path() / engine_test::kAppName / "analytics-events.jsonl";
  {
    ScopedEnv off("POISE_NO_ANALYTICS", "1");
    LogLines log;
    LocalAnalytics analytics;
    analytics.Initialize();
    EXPECT_FALSE(analytics.IsInitialized());
    // Turned off means nothing on disk at all: even the app's folder is not made.
    EXPECT_FALSE(std::filesystem::exists(tmp.Path() / engine_test::kAppName));
    EXPECT_EQ(log.Count("[Analytics] off (POISE_NO_ANALYTICS=1): no events are recorded"), 1);
  }
  // A value of 0 leaves analytics on, as an unset variable does in the tests below, so it is the
  // value that counts and not that the variable is set.
  ScopedEnv on("POISE_NO_ANALYTICS", "0");
  LocalAnalytics analytics;
  analytics.Initialize();
  analytics.Initialize();  // once is enough
  ASSERT_TRUE(analytics.IsInitialized());
  EXPECT_EQ(analytics.File(), file);
  std::string text = ReadFile(file);
  // Every event is one line of JSON, so counting newlines counts events: two calls of Initialize
  // left one. The test stops here on any other count, since parsing two objects as one document
  // would throw.
  ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  auto event = nlohmann::json::parse(text);
  EXPECT_EQ(event["event"], "run_start");
  EXPECT_TRUE(event["time"].is_string());
  EXPECT_EQ(event["version"], POISE_VERSION);
}

TEST_F(ServicesTest, AnalyticsThatCannotWriteSaysSoAndStaysOff) {
  TempDir tmp;
  // A plain file stands where the state folder should be, so the app's folder cannot be made below
  // it. This fails for root as well, which taking away write permission would not.
  tmp.Write("blocked", "x");
  ScopedEnv xdg("XDG_STATE_HOME", (tmp.Path() / "blocked").string());
  ScopedEnv on("POISE_NO_ANALYTICS", std::nullopt);
  LogLines log;
  LocalAnalytics analytics;
  analytics.Initialize();
  EXPECT_FALSE(analytics.IsInitialized());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].type, platform::LogType::Warning);
  EXPECT_NE(log.lines[0].condition.find("[Analytics.Initialize] no event file: "), std::string::npos);
}

// What stands in place of a state file is refused at once (a named pipe used to hang the
// start), said with its path, and the game goes on without that file.
TEST_F(ServicesTest, AStateFileThatIsNotAFileIsRefusedWithoutBlocking) {
  for (auto kind : {testsupport::FileFaultKind::Fifo, testsupport::FileFaultKind::Folder,
                    testsupport::FileFaultKind::DeviceLink}) {
    SCOPED_TRACE(testsupport::FileFaultName(kind));
    TempDir tmp;
    ScopedEnv xdg("XDG_STATE_HOME", tmp.Path().string());
    ScopedEnv on("POISE_NO_ANALYTICS", std::nullopt);
    const auto folder = tmp.Path() / engine_test::kAppName;
    // Both state files get the same fault, so one round covers analytics and the crash report.
    testsupport::PlantFileFault(folder / "analytics-events.jsonl", kind);
    testsupport::PlantFileFault(folder / "crash-report.log", kind);
    {
      LogLines log;
      LocalAnalytics analytics;
      analytics.Initialize();
      EXPECT_FALSE(analytics.IsInitialized());
      EXPECT_EQ(log.CountContaining("[Analytics.Initialize] no event file: " + (folder / "analytics-events.jsonl").string() +
                                    ": refused"),
                1);
    }
    // The crash report's refusal is looked for on stderr and not in the log. The capture spans
    // both calls below, so it does not matter which of them meets the bad file first.
    FileCrashReport report;
    ::testing::internal::CaptureStderr();
    report.Log("an error");
    report.CatchFatalSignals();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot write the crash report (" + (folder / "crash-report.log").string() + ": refused"),
              std::string::npos)
        << err;
    EXPECT_TRUE(platform::services::FatalSignalHandlersInstalled()) << "traces go to stderr instead";
    // Signal handlers belong to the whole process. Left in place, they would make the check above
    // pass in the next round whether or not that round had installed them.
    platform::services::UninstallFatalSignalHandlers();
  }
}

// The event file is private, as the crash report is; one made readable by all before is
// made private when opened.
TEST_F(ServicesTest, TheEventFileIsPrivate) {
  TempDir tmp;
  ScopedEnv xdg("XDG_STATE_HOME", tmp.Path().string());
  ScopedEnv on("POISE_NO_ANALYTICS", std::nullopt);
  const auto file = tmp.Path() / engine_test::kAppName / "analytics-events.jsonl";
  namespace fs = std::filesystem;
  const auto ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
  {
    // This instance ends with the block, so the later one stands for a second run that finds the
    // file already there.
    LocalAnalytics analytics;
    analytics.Initialize();
    ASSERT_TRUE(analytics.IsInitialized());
    // perms::all is 0777, so the set-uid, set-gid and sticky bits stay out of the comparison.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, ownerOnly);
  }
  // Widens the file from 0600 to 0644. A mode given when opening applies to a newly created file,
  // so an existing one has to be narrowed as a step of its own.
  fs::permissions(file, ownerOnly | fs::perms::group_read | fs::perms::others_read);
  LocalAnalytics again;
  again.Initialize();
  ASSERT_TRUE(again.IsInitialized());
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, ownerOnly);
  // The temporary stream lives until the whole expression ends, so the iterator stays valid while
  // counting. Each instance added one run_start line, which makes 2.
  EXPECT_EQ(std::count(std::istreambuf_iterator<char>(*std::make_unique<std::ifstream>(file)), {}, '\n'), 2)
      << "appended, not replaced";
}

// Two engines in one process: each has services of its own, whose completions run in that
// engine's frames only; an engine that goes drops what is still queued for it, after
// waiting for its checks under way.
TEST_F(ServicesTest, EachEngineHasServicesOfItsOwn) {
  TempDir tmp;
  tmp.Write("content/scenes.json", "{}");
  LogLines log;
  // Declared before both engines, and so destroyed after them: a callback that did run while an
  // engine shuts down would still have a valid counter to raise.
  int completions = 0;
  platform::Engine a;
  {
    platform::Engine b;
    EXPECT_NE(&a.Services().Social(), &b.Services().Social());
    EXPECT_NE(&a.Services().Queue(), &b.Services().Queue());
    a.Services().Social().Init([&] { ++completions; });
    // b's frame comes first on purpose: if the two engines shared a queue, it would run a's
    // completion here.
    b.Tick(1 / 60.0f);
    EXPECT_FALSE(a.Services().Social().IsInitialized()) << "another engine's frame ran the completion";
    a.Tick(1 / 60.0f);
    EXPECT_TRUE(a.Services().Social().IsInitialized());
    EXPECT_FALSE(b.Services().Social().IsInitialized());
    EXPECT_EQ(completions, 1);

    // Left queued in b when b goes: a check on a worker and an SDK's completion.
    auto& check = static_cast<LocalDependencyCheck&>(b.Services().Backend());
    // Neither a wait nor a frame of b follows, so b is destroyed with this check and the
    // completion below still outstanding.
    check.CheckDependenciesAsync({tmp.Path() / "content", {tmp.Write("f.ttf", "x")}, false},
                                 [&](DependencyStatus) { ++completions; });
    b.Services().Social().Init([&] { ++completions; });
  }
  a.Tick(1 / 60.0f);
  EXPECT_EQ(completions, 1) << "what was queued for the engine that went never runs";
  // The check's log line is missing as well as its callback: the result is logged when it is
  // delivered on the main thread, not when the worker finds it.
  EXPECT_EQ(log.CountContaining("[Backend] dependencies available"), 0);
  EXPECT_EQ(a.Services().Queue().Pending(), 0u);
}

TEST_F(ServicesTest, TheDependencyCheckAsksForGraphicsOnlyForAWindow) {
  for (bool headless : {true, false}) {
    LogLines log;
    platform::EngineConfig config;
    config.headless = headless;
    platform::Engine engine(config);
    // The backend is handed out by its interface. The cast is unchecked and holds as long as the
    // engine builds a LocalDependencyCheck there.
    auto& check = static_cast<LocalDependencyCheck&>(engine.Services().Backend());
    // This overload takes no requirements from the caller, so what it looks for follows the
    // engine's configuration. No frame is ticked, so the continuation never runs; the line looked
    // for is written by the time WaitIdle returns.
    check.CheckDependenciesAsync([](DependencyStatus) {});
    check.WaitIdle();
    EXPECT_EQ(log.Count(headless ? "[Backend] checking dependencies: content root, font"
                                 : "[Backend] checking dependencies: content root, font, OpenGL ES"),
              1)
        << (headless ? "headless" : "window");
  }
}

}  // namespace
