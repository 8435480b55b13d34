/*
 * Tests coroutines that components start on an engine's scheduler: waits by frame and by seconds,
 * nested awaits, stopping, order of resumption and separation between engines. The coroutines
 * append to a shared trace, and several hold a guard whose destructor counts freed frames, so a
 * test can see both when a step ran and whether its frame was released. A routine runs up to its
 * first wait inside StartRoutine, and later steps need an engine tick. Both globals outlive a test
 * and have to be reset before use.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/app/Engine.h"
#include "platform/routine/RoutineScheduler.h"
#include "platform/scene/Scene.h"

using namespace platform;

namespace {

std::vector<std::string> g_trace;
int g_framesFreed = 0;

// Counts freed routine frames: a local of the coroutine dies with its frame.
struct FrameGuard {
  // Runs both when the coroutine reaches its end and when a suspended one is destroyed by a stop.
  ~FrameGuard() { ++g_framesFreed; }
};

class Host : public Component {};

// Needs one resumption per step after the start: Counter(2) gives step0 at once, step1 in the
// first frame and "end" in the second.
Routine Counter(int steps) {
  FrameGuard guard;
  for (int i = 0; i < steps; ++i) {
    g_trace.push_back("step" + std::to_string(i));
    co_await NextFrame{};
  }
  g_trace.push_back("end");
}

// The coroutine frame stores the reference, not a copy, so the Time must outlive the routine. That
// is also why the frame count read after the wait is current.
Routine WaitSeconds(const Time& time, float s) {
  FrameGuard guard;
  g_trace.push_back("before");
  co_await Seconds{s};
  g_trace.push_back("after@" + std::to_string(time.FrameCount()));
}

Routine Inner() {
  g_trace.push_back("inner-a");
  co_await NextFrame{};
  g_trace.push_back("inner-b");
}

// Ends without ever waiting. The co_return is what makes this function a coroutine, as its body
// has no co_await.
Routine Immediate() {
  g_trace.push_back("immediate");
  co_return;
}

// Awaits one routine that ends at once and one that waits a frame, so the outer one resumes both
// within the same step and in a later frame.
Routine Outer(const Time& time) {
  g_trace.push_back("outer-a");
  Routine first = Immediate();
  co_await first;
  g_trace.push_back("outer-b");
  Routine inner = Inner();
  co_await inner;
  g_trace.push_back("outer-c@" + std::to_string(time.FrameCount()));
}

// Can end only by being stopped, so a counted guard means that a suspended frame was destroyed.
Routine Forever() {
  FrameGuard guard;
  for (;;) co_await NextFrame{};
}

class RoutineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_trace.clear();
    g_framesFreed = 0;
    host = engine.ActiveScene().CreateObject("host")->AddComponent<Host>();
  }
  void Frame() { engine.Tick(1 / 60.0f); }
  // GoogleTest builds a new fixture for each test, so the frame count starts afresh; the tests
  // that expect exact frame numbers rely on that.
  Engine engine;
  Host* host = nullptr;
};

TEST_F(RoutineTest, FirstStepRunsInsideStartThenOnePerFrame) {
  host->StartRoutine(Counter(2));
  EXPECT_EQ(g_trace, (std::vector<std::string>{"step0"}));
  Frame();
  EXPECT_EQ(g_trace.back(), "step1");
  Frame();
  EXPECT_EQ(g_trace.back(), "end");
  EXPECT_EQ(g_framesFreed, 1);
  EXPECT_EQ(engine.Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, SecondsCountGameTime) {
  Frame();  // frame 1
  host->StartRoutine(WaitSeconds(engine.GetTime(), 0.125f));
  for (int i = 0; i < 10; ++i) Frame();
  // 0.125 s at 60 frames a second is 7.5 frames: the wait ends in the 8th frame after.
  EXPECT_EQ(g_trace, (std::vector<std::string>{"before", "after@9"}));
  g_trace.clear();
  // The frame count is 11 by now, and 120 more frames make 131. The loop runs five frames longer,
  // so a late wake-up would show as another number.
  host->StartRoutine(WaitSeconds(engine.GetTime(), 2.0f));
  for (int i = 0; i < 125; ++i) Frame();
  EXPECT_EQ(g_trace[1], "after@131") << "120 frames of 1/60 s make 2 s despite float sums";
}

TEST_F(RoutineTest, AwaitingARoutineRunsItAndResumesWhenItEnds) {
  host->StartRoutine(Outer(engine.GetTime()));
  // All of this happens inside StartRoutine: the first awaited routine ends without a wait, so the
  // outer one goes straight on into the second, which stops at its NextFrame.
  EXPECT_EQ(g_trace, (std::vector<std::string>{"outer-a", "immediate", "outer-b", "inner-a"}));
  Frame();
  EXPECT_EQ(g_trace.size(), 6u);
  EXPECT_EQ(g_trace[4], "inner-b");
  EXPECT_EQ(g_trace[5], "outer-c@1") << "the outer routine resumes in the frame its inner one ends";
}

TEST_F(RoutineTest, HidingTheOwnerStopsAndFreesItsRoutines) {
  host->StartRoutine(Forever());
  host->StartRoutine(Forever());
  Frame();
  host->GetObject().SetActive(false);
  // No frame is run after the hiding, so the routines are freed within SetActive itself.
  EXPECT_EQ(g_framesFreed, 2);
  EXPECT_EQ(engine.Routines().RunningCount(), 0u);
  // Starting on a hidden object is refused.
  EXPECT_FALSE(host->StartRoutine(Forever()).Valid());
}

TEST_F(RoutineTest, DestroyingTheOwnerStopsItsRoutinesAtTheEndOfTheFrame) {
  host->StartRoutine(Counter(100));
  // Destroy only marks the object until the end of the frame. The routine adds step0 at the start
  // and step1 in that last frame, which makes the two entries expected below.
  engine.ActiveScene().Destroy(&host->GetObject());
  EXPECT_EQ(g_framesFreed, 0);
  Frame();
  EXPECT_EQ(g_framesFreed, 1);
  EXPECT_EQ(g_trace.size(), 2u) << "it still ran in the frame of the destroy";
}

class SelfHider : public Component {
 public:
  // A coroutine may only be destroyed while it is suspended, so a stop from within its own body
  // has to wait. The line after the hiding still runs, and the next co_await is where the routine
  // ends.
  Routine Run() {
    FrameGuard guard;
    co_await NextFrame{};
    GetObject().SetActive(false);  // stops this very routine
    g_trace.push_back("after-hide");
    co_await NextFrame{};
    g_trace.push_back("never");
  }
};

TEST_F(RoutineTest, ARoutineThatHidesItsOwnerEndsAtItsNextWait) {
  auto* c = engine.ActiveScene().CreateObject("self")->AddComponent<SelfHider>();
  c->StartRoutine(c->Run());
  Frame();
  // The first frame runs the hiding; this second one would add "never" if the routine were still
  // scheduled.
  Frame();
  EXPECT_EQ(g_trace, (std::vector<std::string>{"after-hide"}));
  EXPECT_EQ(g_framesFreed, 1);
}

TEST_F(RoutineTest, StopByHandle) {
  RoutineHandle h = host->StartRoutine(Forever());
  EXPECT_TRUE(engine.Routines().IsRunning(h));
  host->StopRoutine(h);
  EXPECT_FALSE(engine.Routines().IsRunning(h));
  EXPECT_EQ(g_framesFreed, 1);
  host->StopRoutine(h);  // a stale handle is harmless
  RoutineHandle next = host->StartRoutine(Forever());
  EXPECT_FALSE(next == h) << "a reused slot gets a new generation";
}

}  // namespace

namespace {

// Waits before it writes, so starting it leaves the trace unchanged. Only the pointer is kept, so
// the tag must outlive the routine; the tests pass literals.
Routine Tagged(const char* tag) {
  for (;;) {
    co_await NextFrame{};
    g_trace.push_back(tag);
  }
}

TEST_F(RoutineTest, ResumesInStartOrderWhateverSlotsWereReused) {
  // Free two slots, then start three routines: the pool hands the slots out last-freed first.
  RoutineHandle x = host->StartRoutine(Forever());
  RoutineHandle y = host->StartRoutine(Forever());
  host->StopRoutine(x);
  // As y is freed last, "first" takes its slot and "second" takes that of x. Resuming by slot
  // would give second, first, third.
  host->StopRoutine(y);
  host->StartRoutine(Tagged("first"));
  host->StartRoutine(Tagged("second"));
  host->StartRoutine(Tagged("third"));
  Frame();
  EXPECT_EQ(g_trace, (std::vector<std::string>{"first", "second", "third"}));
}

}  // namespace

namespace {

// Each engine resumes its own routines: a second engine neither clears the first one's nor
// resumes them in its frames.
TEST(RoutineEnginesTest, EachEngineResumesOnlyItsOwnRoutines) {
  // This test does not use the fixture, so it clears the shared trace itself.
  g_trace.clear();
  Engine a;
  Host* onA = a.ActiveScene().CreateObject("a")->AddComponent<Host>();
  onA->StartRoutine(Tagged("a"));
  {
    Engine b;
    Host* onB = b.ActiveScene().CreateObject("b")->AddComponent<Host>();
    RoutineHandle h = onB->StartRoutine(Tagged("b"));
    EXPECT_EQ(a.Routines().RunningCount(), 1u) << "the second engine left the first one's routine alone";
    EXPECT_EQ(b.Routines().RunningCount(), 1u);
    EXPECT_TRUE(b.Routines().IsRunning(h));
    // Ticking one engine must leave the other's routine waiting, so only "b" is written although
    // both are due.
    b.Tick(1 / 60.0f);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"b"}));
    a.Tick(1 / 60.0f);
    b.Tick(1 / 60.0f);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"b", "a", "b"}));
  }
  // The inner engine was destroyed at the end of the block, together with its routine.
  EXPECT_EQ(a.Routines().RunningCount(), 1u) << "the second engine took only its own routines with it";
  a.Tick(1 / 60.0f);
  EXPECT_EQ(g_trace.back(), "a");
}

}  // namespace
