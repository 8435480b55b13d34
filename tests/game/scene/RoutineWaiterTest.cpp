/*
 * Runs coroutines on a bare engine to pin down how RoutineWaiter treats a signal: it is kept until
 * a wait takes it, repeats do not add up, and taking it arms the waiter again.
 */
#include <gtest/gtest.h>

#include "platform/app/Engine.h"
#include "scene/RoutineWaiter.h"

using namespace platform;

namespace {

class Host : public Component {};

class RoutineWaiterTest : public ::testing::Test {
 protected:
  void SetUp() override { host = engine.ActiveScene().CreateObject("host")->AddComponent<Host>(); }
  Routine WaitOnce() {
    Routine w = waiter.Wait();
    co_await w;
    endedInFrame = engine.GetTime().FrameCount();
    ++rounds;
  }
  Routine WaitTwice() {
    Routine a = waiter.Wait();
    co_await a;
    ++rounds;
    Routine b = waiter.Wait();
    co_await b;
    ++rounds;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Tick(1 / 60.0f);
  }
  Engine engine;
  Host* host = nullptr;
  RoutineWaiter waiter;
  int64_t endedInFrame = -1;
  int rounds = 0;
};

TEST_F(RoutineWaiterTest, ASignalBeforeTheWaitEndsItAtItsFirstStep) {
  Frames(2);
  waiter.Signal();
  // StartRoutine runs the routine at once up to a wait that holds, so with the signal already in,
  // WaitOnce finishes inside this call, still in frame 2.
  host->StartRoutine(WaitOnce());
  EXPECT_EQ(endedInFrame, 2) << "no frame was waited";
  EXPECT_TRUE(waiter.IsWaiting()) << "armed again";
}

TEST_F(RoutineWaiterTest, ASignalLaterEndsTheWaitAtTheNextStep) {
  host->StartRoutine(WaitOnce());
  Frames(3);
  EXPECT_EQ(rounds, 0);
  waiter.Signal();
  Frames(1);
  // Three frames held, then the one after the signal: 3 + 1 = 4.
  EXPECT_EQ(endedInFrame, 4);
}

TEST_F(RoutineWaiterTest, TwoSignalsCountOnceAndASecondWaitNeedsANewSignal) {
  waiter.Signal();
  waiter.Signal();
  host->StartRoutine(WaitTwice());
  // The first wait used up both signals, so the routine now stands at its second.
  EXPECT_EQ(rounds, 1);
  Frames(10);
  EXPECT_EQ(rounds, 1);
  waiter.Signal();
  Frames(1);
  EXPECT_EQ(rounds, 2);
}

TEST_F(RoutineWaiterTest, WithoutASignalTheWaitNeverEnds) {
  host->StartRoutine(WaitOnce());
  Frames(300);
  EXPECT_EQ(rounds, 0);
}

}  // namespace
