// The crash-report log: where it lives, how records are appended under a header per run,
// how a failure to write is told (once), the last words of a process killed by a fatal
// signal, and the one line that tells where the state folder was made.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <climits>
#include <cstdlib>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "platform/services/CrashReport.h"
#include "platform/services/FatalSignals.h"
#include "platform/services/StateDirectory.h"
#include "support/LogCapture.h"
#include "tests/platform/EngineTestEnvironment.h"
#include "tests/support/FileFaults.h"
#include "tests/support/TempFiles.h"

using namespace platform::services;
using testsupport::ReadFile;
using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

TEST(StateDirectoryTest, FollowsTheXdgRulesAndIgnoresRelativePaths) {
  struct Case {
    const char* name;
    std::optional<std::string> xdg, home;
    std::string expected;
  } cases[] = {
      {"xdg set", "/srv/state", "/home/u", "/srv/state/enginetest"},
      {"xdg relative", "relative/state", "/home/u", "/home/u/.local/state/enginetest"},
      {"xdg empty", "", "/home/u", "/home/u/.local/state/enginetest"},
      {"xdg unset", std::nullopt, "/home/u", "/home/u/.local/state/enginetest"},
      {"nothing usable", std::nullopt, "not/absolute", ""},
  };
  for (const Case& c : cases) {
    ScopedEnv xdg("XDG_STATE_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(StateDirectory().string(), c.expected) << c.name;
  }
}

// The folder is the one the app names at start-up; without a name nothing is written.
TEST(StateDirectoryTest, TheFolderIsTheOneTheAppNames) {
  ScopedEnv xdg("XDG_STATE_HOME", "/srv/state");
  EXPECT_EQ(StateFolderName(), engine_test::kAppName);
  SetStateFolderName("another-game");
  EXPECT_EQ(StateDirectory().string(), "/srv/state/another-game");
  for (const char* bad : {"", "..", "a/b"}) {
    SetStateFolderName(bad);
    std::string why;
    EXPECT_TRUE(StateDirectory(&why).empty()) << bad;
    EXPECT_NE(why.find("named no folder"), std::string::npos) << why;
    EXPECT_FALSE(EnsureDirectory(StateDirectory(), &why));
    EXPECT_NE(why.find("named no folder"), std::string::npos) << why;
  }
  SetStateFolderName(engine_test::kAppName);
}

TEST(StateDirectoryTest, EnsureDirectoryMakesPrivateFoldersAndRefusesAFileInTheWay) {
  TempDir tmp;
  auto dir = tmp.Path() / "a" / "b";
  std::string why;
  ASSERT_TRUE(EnsureDirectory(dir, &why)) << why;
  struct stat st {};
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(EnsureDirectory(dir)) << "an existing folder is fine";

  tmp.Write("file", "x");
  EXPECT_FALSE(EnsureDirectory(tmp.Path() / "file" / "poise", &why));
  EXPECT_NE(why.find("file"), std::string::npos) << why;
  EXPECT_FALSE(EnsureDirectory({}, &why));
}

// "=== enginetest 0.1.0, run started 2026-12-24T13:16:07Z, pid 1234 ===\n"
const std::regex kRunHeader(std::string("=== ") + engine_test::kAppName +
                            R"re( [0-9.]+, run started \d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ, pid \d+ ===\n)re");

TEST(CrashReportTest, AppendsEachRecordToTheLogInTheStateFolderUnderAHeaderPerRun) {
  TempDir tmp;
  ScopedEnv xdg("XDG_STATE_HOME", (tmp.Path() / "state").string());
  const std::string header = FileCrashReport::RunHeader();
  EXPECT_TRUE(std::regex_match(header, kRunHeader)) << header;
  {
    FileCrashReport report;
    report.Log("first");
    report.Log("second\nwith its trace\n");
    EXPECT_EQ(report.File(), tmp.Path() / "state" / engine_test::kAppName / "crash-report.log");
  }
  FileCrashReport again;  // a later run appends a section of its own
  again.Log("third");
  EXPECT_EQ(ReadFile(tmp.Path() / "state" / engine_test::kAppName / "crash-report.log"),
            header + "first\nsecond\nwith its trace\n" + header + "third\n");
  FileCrashReport quiet;  // a run with nothing to report writes nothing, not even a header
  quiet.CatchFatalSignals();
  UninstallFatalSignalHandlers();
  EXPECT_EQ(ReadFile(again.File()), header + "first\nsecond\nwith its trace\n" + header + "third\n");
}

// The run that makes the state folder says where it is, once; later runs find it there.
TEST(CrashReportTest, TheRunThatMakesTheStateFolderNamesItOnce) {
  TempDir tmp;
  ScopedEnv xdg("XDG_STATE_HOME", (tmp.Path() / "state").string());
  const std::string folder = (tmp.Path() / "state" / engine_test::kAppName).string();
  const std::string line =
      "[Services] made the state folder " + folder + ": the crash report and the analytics events are kept there";
  poise_test::LogRecorder log;
  {
    FileCrashReport report;
    report.CatchFatalSignals();
    report.Log("one");
    report.Log("two");
    UninstallFatalSignalHandlers();
  }
  EXPECT_EQ(log.Infos(), std::vector<std::string>{line});
  log.Clear();
  FileCrashReport later;
  later.Log("three");
  EXPECT_EQ(log.Infos(), std::vector<std::string>{}) << "the folder was there already";
  // A file of its own elsewhere is no state folder.
  FileCrashReport elsewhere(tmp.Path() / "other" / "report.log");
  elsewhere.Log("four");
  EXPECT_EQ(log.Infos(), std::vector<std::string>{});
}

TEST(CrashReportTest, AWriteFailureIsToldOnceOnStderrAndWritingResumesWhenPossible) {
  TempDir tmp;
  tmp.Write("blocked", "a file where the state folder should be");
  ScopedEnv xdg("XDG_STATE_HOME", (tmp.Path() / "blocked").string());
  FileCrashReport report;
  ::testing::internal::CaptureStderr();
  report.Log("lost 1");
  report.Log("lost 2");
  report.CatchFatalSignals();
  std::string err = ::testing::internal::GetCapturedStderr();
  const std::string told = std::string(engine_test::kAppName) + ": cannot write the crash report (";
  ASSERT_NE(err.find(told), std::string::npos) << err;
  EXPECT_EQ(err.find(told, err.find(told) + 1), std::string::npos) << "told once: " << err;
  EXPECT_NE(err.find("blocked"), std::string::npos) << "names the path: " << err;
  EXPECT_TRUE(FatalSignalHandlersInstalled()) << "a crash still leaves its trace, on stderr";
  UninstallFatalSignalHandlers();

  std::filesystem::remove(tmp.Path() / "blocked");
  report.Log("kept");
  EXPECT_EQ(ReadFile(tmp.Path() / "blocked" / engine_test::kAppName / "crash-report.log"),
            FileCrashReport::RunHeader() + "kept\n");
}

volatile int g_depthLimit = INT_MAX;

int Recurse(int depth) {
  volatile char frame[4096];
  frame[0] = static_cast<char>(depth);
  if (depth >= g_depthLimit) return frame[0];
  return Recurse(depth + 1) + frame[0];
}

bool DiedOfItsFault(int status) {
  // By the signal itself, or by the exit of a sanitizer that had the handler before us.
  return WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0);
}

class FatalSignalsDeathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Forked without exec, so the child writes where this fixture looks.
    GTEST_FLAG_SET(death_test_style, "fast");
  }
  TempDir tmp;
  std::filesystem::path log = tmp.Path() / "crash-report.log";
};

TEST_F(FatalSignalsDeathTest, AbortLeavesAStackTraceAndStillDiesOfSIGABRT) {
  EXPECT_EXIT(
      {
        InstallFatalSignalHandlers(log);
        std::abort();
      },
      ::testing::KilledBySignal(SIGABRT), "");
  std::string text = ReadFile(log);
  auto header = text.find("enginetest: fatal signal SIGABRT\n");
  ASSERT_NE(header, std::string::npos) << text;
  std::string trace = text.substr(header);
  EXPECT_NE(trace.find("abort"), std::string::npos) << trace;
  EXPECT_GE(std::count(trace.begin(), trace.end(), '\n'), 4) << trace;
}

TEST_F(FatalSignalsDeathTest, AStackOverflowIsReportedFromTheAlternateStack) {
  EXPECT_EXIT(
      {
        InstallFatalSignalHandlers(log);
        Recurse(0);
      },
      DiedOfItsFault, "");
  EXPECT_NE(ReadFile(log).find("enginetest: fatal signal SIGSEGV\n"), std::string::npos) << ReadFile(log);
}

// A crash before anything else of the run was written still opens the run's section with
// its header; after a record, the section has its header already.
TEST_F(FatalSignalsDeathTest, ACrashStartsTheRunsSectionWhenNothingElseDid) {
  ScopedEnv xdg("XDG_STATE_HOME", tmp.Path().string());
  const std::filesystem::path file = tmp.Path() / engine_test::kAppName / "crash-report.log";
  EXPECT_EXIT(
      {
        FileCrashReport report;
        report.CatchFatalSignals();
        std::abort();
      },
      ::testing::KilledBySignal(SIGABRT), "");
  // The header is the child's: its process id is not this one's.
  auto startsWithHeader = [](const std::string& text, const std::string& then) {
    std::smatch m;
    return std::regex_search(text, m, kRunHeader, std::regex_constants::match_continuous) &&
           text.compare(m.length(0), then.size(), then) == 0;
  };
  std::string text = ReadFile(file);
  EXPECT_TRUE(startsWithHeader(text, "enginetest: fatal signal SIGABRT\n")) << text;
  std::filesystem::remove(file);

  EXPECT_EXIT(
      {
        FileCrashReport report;
        report.CatchFatalSignals();
        report.Log("an error first");
        std::abort();
      },
      ::testing::KilledBySignal(SIGABRT), "");
  text = ReadFile(file);
  EXPECT_TRUE(startsWithHeader(text, "an error first\nenginetest: fatal signal SIGABRT\n")) << text;
  EXPECT_EQ(text.find("=== ", 1), std::string::npos) << "one header: " << text;
}

// SIGILL and SIGABRT: a sanitizer build leaves these two to the default action, so the
// death looks the same in both builds.
TEST_F(FatalSignalsDeathTest, InstallingAgainMovesTheReportAndUninstallPutsTheOldHandlersBack) {
  auto second = tmp.Path() / "second.log";
  EXPECT_EXIT(
      {
        InstallFatalSignalHandlers(log);
        InstallFatalSignalHandlers(second);
        ::raise(SIGILL);
      },
      ::testing::KilledBySignal(SIGILL), "");
  EXPECT_EQ(ReadFile(log), "");
  EXPECT_NE(ReadFile(second).find("enginetest: fatal signal SIGILL\n"), std::string::npos);

  EXPECT_EXIT(
      {
        InstallFatalSignalHandlers(log);
        UninstallFatalSignalHandlers();
        std::abort();
      },
      ::testing::KilledBySignal(SIGABRT), "");
  EXPECT_EQ(ReadFile(log), "");
}

// A crash report that cannot be opened (here a named pipe, which used to hang the start)
// leaves the trace on stderr, and so do the handlers put in before the report is known.
TEST_F(FatalSignalsDeathTest, WithoutAReportFileTheTraceGoesToStderr) {
  testsupport::PlantFileFault(log, testsupport::FileFaultKind::Fifo);
  EXPECT_EXIT(
      {
        std::string why;
        if (InstallFatalSignalHandlers(log, &why)) std::_Exit(3);
        if (why.find("named pipe") == std::string::npos) std::_Exit(4);
        std::abort();
      },
      ::testing::KilledBySignal(SIGABRT), "enginetest: fatal signal SIGABRT\n");
  EXPECT_EXIT(
      {
        InstallFatalSignalHandlersOnStderr();
        std::abort();
      },
      ::testing::KilledBySignal(SIGABRT), "enginetest: fatal signal SIGABRT\n");
}

}  // namespace
