/*
 * Checks the log's listeners, its stack traces and its file output, and with them two small core
 * types: a list of callbacks and the clock that cuts time into fixed steps. The log is shared by
 * the whole process, so these tests remove the listeners they add and put the stderr setting back
 * as they found it. Log counters are compared with a reading taken beforehand, not with fixed
 * values.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/EventList.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "tests/support/FileFaults.h"
#include "tests/support/TempFiles.h"

using namespace platform;

namespace {

// Holds copies of the strings, since the listener is handed references and the tests look at them
// after the call is over.
struct Seen {
  std::string condition, stack;
  LogType type;
};

volatile int g_sink = 0;
// Must not be inlined: the tests look for this function's name in the rendered trace, and inlining
// would leave it no frame of its own.
[[gnu::noinline]] void LogFromANamedFunction() {
  Log::Error("boom");
  g_sink = g_sink + 1;  // keeps the call from becoming a tail call that drops this frame
}

TEST(LogTest, ListenersSeeConditionRealStackTraceAndType) {
  std::vector<Seen> seen;
  int id = Log::AddListener([&](const std::string& c, const std::string& s, LogType t) { seen.push_back({c, s, t}); },
                            LogTypes::All());
  LogFromANamedFunction();
  Log::Warning("careful");
  Log::Info("fyi");
  Log::Exception("thrown");
  // The listener writes into a local vector by reference, so it has to be removed before the test
  // ends. The line after it shows that a removed listener hears nothing more.
  Log::RemoveListener(id);
  Log::Info("after removal");
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].condition, "boom");
  EXPECT_EQ(seen[0].type, LogType::Error);
  EXPECT_NE(seen[0].stack.find("LogFromANamedFunction"), std::string::npos) << seen[0].stack;
  EXPECT_EQ(seen[1].type, LogType::Warning);
  EXPECT_EQ(seen[2].type, LogType::Log);
  EXPECT_FALSE(seen[2].stack.empty());
  EXPECT_EQ(seen[3].type, LogType::Exception);
  // These two numbers are held fixed, so reordering the enum fails here.
  EXPECT_EQ(static_cast<int>(LogType::Exception), 4);
  EXPECT_EQ(static_cast<int>(LogType::Assert), 1);
}

// A trace is rendered only for a line some listener wants it for, and once however many
// listeners want it; the others see the line with an empty trace.
TEST(LogTest, StackTracesAreRenderedOnlyForTheTypesAListenerAskedFor) {
  std::vector<Seen> errorsOnly, none, alsoErrors;
  // Makes a listener that refers to the given vector and does not copy it. The vectors therefore
  // have to live until their listeners are removed.
  auto into = [](std::vector<Seen>& v) {
    return [&v](const std::string& c, const std::string& s, LogType t) { v.push_back({c, s, t}); };
  };
  int a = Log::AddListener(into(errorsOnly), {LogType::Error, LogType::Exception});
  // A listener that names no types still gets every line; it merely gets no traces.
  int b = Log::AddListener(into(none));
  int c = Log::AddListener(into(alsoErrors), {LogType::Error});
  bool wasStderr = Log::StderrEnabled();
  Log::SetStderr(false);

  // The counter runs on for the whole process, so only its growth from this point means anything.
  const uint64_t before = Log::StackTracesRendered();
  for (int i = 0; i < 50; ++i) Log::Info("an information line");
  Log::Warning("a warning");
  EXPECT_EQ(Log::StackTracesRendered(), before) << "nobody asked for these lines' traces";
  LogFromANamedFunction();
  EXPECT_EQ(Log::StackTracesRendered(), before + 1) << "one rendering serves both listeners";
  Log::Exception("thrown");
  // One listener asked for exceptions, which is enough for one more rendering.
  EXPECT_EQ(Log::StackTracesRendered(), before + 2);

  Log::SetStderr(wasStderr);
  for (int id : {a, b, c}) Log::RemoveListener(id);
  // 50 information lines, a warning, an error and an exception make 53, at indexes 0 to 49, 50, 51
  // and 52. A listener gets the lines whether or not it wants their traces.
  ASSERT_EQ(errorsOnly.size(), 53u);
  ASSERT_EQ(none.size(), 53u);
  ASSERT_EQ(alsoErrors.size(), 53u);
  EXPECT_TRUE(errorsOnly[0].stack.empty());
  EXPECT_TRUE(errorsOnly[50].stack.empty()) << "the warning";
  EXPECT_NE(errorsOnly[51].stack.find("LogFromANamedFunction"), std::string::npos) << errorsOnly[51].stack;
  EXPECT_EQ(alsoErrors[51].stack, errorsOnly[51].stack);
  EXPECT_FALSE(errorsOnly[52].stack.empty()) << "the exception";
  EXPECT_TRUE(alsoErrors[52].stack.empty()) << "this one asked for errors only";
  for (const Seen& s : none) EXPECT_TRUE(s.stack.empty()) << s.condition;
}

TEST(EventListTest, InvokesEveryListenerAndSurvivesClearingFromInside) {
  EventList list;
  int calls = 0;
  list.Add([&] { ++calls; });
  list.Add([&] {
    ++calls;
    // Clears the list while Invoke is still going through it. The call in progress has to survive
    // that, and the second Invoke then finds nothing to call.
    list.RemoveAll();
  });
  // An empty function is accepted and passed over; calling it would throw.
  list.Add(nullptr);
  list.Invoke();
  EXPECT_EQ(calls, 2);
  list.Invoke();
  EXPECT_EQ(calls, 2);
}

TEST(EventListTest, ReplaceLeavesOnlyTheNewListenerAndAnEmptyOneLeavesNone) {
  EventList list;
  int first = 0, second = 0;
  list.Add([&] { ++first; });
  list.Add([&] { ++first; });
  list.Replace([&] { ++second; });
  list.Invoke();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  list.Replace(nullptr);
  // Replacing with an empty function clears the list and does not leave an empty entry in it.
  EXPECT_EQ(list.Count(), 0u);
}

TEST(FixedStepClockTest, StepsFollowAccumulatedTimeWithACap) {
  FixedStepClock clock;
  int steps = 0;
  // Each advance is shorter than a step, so some give no step and the remainder is carried over:
  // 60 of them add up to 1 s, and 1 / 0.02 is 50.
  for (int i = 0; i < 60; ++i) steps += clock.Advance(1 / 60.0f);
  EXPECT_EQ(steps, 50) << "one second is fifty 0.02 s steps";
  // Ten seconds would be 500 steps. The cap cuts them off, and the next check shows that the time
  // beyond it is dropped, as less than one step remains for later frames.
  EXPECT_EQ(clock.Advance(10.0f), Time::kMaxFixedStepsPerFrame) << "a stall does not make the simulation race";
  EXPECT_LT(clock.Accumulator(), 0.02);
  // Time that runs backwards gives no steps.
  EXPECT_EQ(clock.Advance(-1.0f), 0);
}

// The log file: a named pipe nobody reads or a folder is refused at once with the reason; a
// file that cannot be written (a full device) is said once on stderr, and its lines go on
// to stderr even when stderr was muted for the file.
TEST(LogTest, ALogFileThatCannotTakeTheLinesIsSaid) {
  testsupport::TempDir dir;
  for (auto kind : {testsupport::FileFaultKind::Fifo, testsupport::FileFaultKind::Folder}) {
    const auto file = dir.Path() / testsupport::FileFaultName(kind);
    testsupport::PlantFileFault(file, kind);
    std::string why;
    // A refusal is told by the return value, with the reason in the second argument.
    EXPECT_FALSE(Log::SetFile(file.string(), &why)) << testsupport::FileFaultName(kind);
    EXPECT_NE(why.find(file.string() + ": refused"), std::string::npos) << why;
  }
  const bool wasStderr = Log::StderrEnabled();
  Log::SetStderr(false);
  // /dev/full opens like any device but fails each write for lack of space. Choosing it therefore
  // succeeds, and the trouble shows only when the first line is written.
  ASSERT_TRUE(Log::SetFile("/dev/full"));
  ::testing::internal::CaptureStderr();
  Log::Info("first line");
  Log::Info("second line");
  const std::string err = ::testing::internal::GetCapturedStderr();
  Log::SetFile("");
  Log::SetStderr(wasStderr);
  EXPECT_NE(err.find("cannot write the log file /dev/full (No space left on device)"), std::string::npos) << err;
  // Looks for the message again from one character past its first place; finding nothing proves it
  // came once for two failed lines.
  EXPECT_EQ(err.find("cannot write the log file", err.find("cannot write the log file") + 1), std::string::npos)
      << "said once: " << err;
  EXPECT_NE(err.find("first line"), std::string::npos) << err;
  EXPECT_NE(err.find("second line"), std::string::npos) << err;

  // A plain file still takes every line.
  const auto good = dir.Path() / "run.log";
  ASSERT_TRUE(Log::SetFile(good.string()));
  Log::SetStderr(false);
  Log::Info("kept");
  Log::SetFile("");
  Log::SetStderr(wasStderr);
  // The file holds the bare message and a newline, with no prefix.
  EXPECT_EQ(testsupport::ReadFile(good), "kept\n");
}

}  // namespace
