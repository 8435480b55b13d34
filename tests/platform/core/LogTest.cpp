#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/EventList.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

using namespace platform;

namespace {

struct Seen {
  std::string condition, stack;
  LogType type;
};

volatile int g_sink = 0;
[[gnu::noinline]] void LogFromANamedFunction() {
  Log::Error("boom");
  g_sink = g_sink + 1;  // keeps the call from becoming a tail call that drops this frame
}

TEST(LogTest, ListenersSeeConditionRealStackTraceAndType) {
  std::vector<Seen> seen;
  int id = Log::AddListener([&](const std::string& c, const std::string& s, LogType t) { seen.push_back({c, s, t}); });
  LogFromANamedFunction();
  Log::Warning("careful");
  Log::Info("fyi");
  Log::Exception("thrown");
  Log::RemoveListener(id);
  Log::Info("after removal");
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].condition, "boom");
  EXPECT_EQ(seen[0].type, LogType::Error);
  EXPECT_NE(seen[0].stack.find("LogFromANamedFunction"), std::string::npos) << seen[0].stack;
  EXPECT_EQ(seen[1].type, LogType::Warning);
  EXPECT_EQ(seen[2].type, LogType::Log);
  EXPECT_EQ(seen[3].type, LogType::Exception);
  EXPECT_EQ(static_cast<int>(LogType::Exception), 4);
  EXPECT_EQ(static_cast<int>(LogType::Assert), 1);
}

TEST(EventListTest, InvokesEveryListenerAndSurvivesClearingFromInside) {
  EventList list;
  int calls = 0;
  list.Add([&] { ++calls; });
  list.Add([&] {
    ++calls;
    list.RemoveAll();
  });
  list.Add(nullptr);
  list.Invoke();
  EXPECT_EQ(calls, 2);
  list.Invoke();
  EXPECT_EQ(calls, 2);
}

TEST(FixedStepClockTest, StepsFollowAccumulatedTimeWithACap) {
  FixedStepClock clock;
  int steps = 0;
  for (int i = 0; i < 60; ++i) steps += clock.Advance(1 / 60.0f);
  EXPECT_EQ(steps, 50) << "one second is fifty 0.02 s steps";
  EXPECT_EQ(clock.Advance(10.0f), Time::kMaxFixedStepsPerFrame) << "a stall does not make the simulation race";
  EXPECT_LT(clock.Accumulator(), 0.02);
  EXPECT_EQ(clock.Advance(-1.0f), 0);
}

}  // namespace
