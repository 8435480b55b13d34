/*
 * Checks how raw touch events become the touch list a game polls and the ordered pointer changes
 * the UI consumes. Tests push events, then run one update, which takes in what was pushed for that
 * frame and fills both views. Two tests feed the events from a touch script instead, one of them
 * through a running engine. The input state is static, so the order of pushes and updates matters
 * and nothing may leak from one test to the next.
 */
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "platform/app/Engine.h"
#include "platform/app/FrameServices.h"
#include "platform/input/Input.h"
#include "platform/input/TouchScript.h"

using namespace platform;

namespace {

// Resets on both sides: before, against leftovers of other code in the process, and after, so that
// no finger stays down for later tests.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { Input::Reset(); }
  void TearDown() override { Input::Reset(); }
  // Plays one frame of input. Callers that look only at the touch list ignore the returned
  // changes.
  std::vector<PointerChange> Step() {
    std::vector<PointerChange> c;
    Input::Update(c);
    return c;
  }
};

TEST_F(InputTest, TouchesGoThroughTheirPhasesAndEndedOnesStayForOneFrame) {
  Input::Push({TouchEvent::Kind::Down, 7, {10, 20}});
  Step();
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 7);
  // No event for a held finger turns Began into Stationary.
  Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  Input::Push({TouchEvent::Kind::Move, 7, {15, 20}});
  Input::Push({TouchEvent::Kind::Move, 7, {30, 25}});
  Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::GetTouch(0).position, (Vec2{30, 25}));
  // Two moves in one frame: the last position wins, and the delta runs from (10, 20) to (30, 25),
  // not from the (15, 20) in between.
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vec2{20, 5})) << "since the start of the frame";
  Input::Push({TouchEvent::Kind::Up, 7, {30, 25}});
  Step();
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  Step();
  EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, TouchesAreListedOldestFirstAndOutOfRangeIsEmpty) {
  Input::Push({TouchEvent::Kind::Down, 3, {1, 1}});
  Input::Push({TouchEvent::Kind::Down, 1, {2, 2}});
  Step();
  ASSERT_EQ(Input::TouchCount(), 2);
  // The order is that of the presses, not of the finger ids: 3 came down before 1.
  EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
  Input::Push({TouchEvent::Kind::Up, 3, {1, 1}});
  Step();
  // The first step lists finger 3 as ended, the second drops it and moves finger 1 to index 0.
  Step();
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 1) << "the remaining finger is touch 0";
  // An index out of range, negative ones included, yields a touch with id -1.
  EXPECT_EQ(Input::GetTouch(5).fingerId, -1);
  EXPECT_EQ(Input::GetTouch(-1).fingerId, -1);
}

TEST_F(InputTest, PointerChangesKeepTheirOrderAndMergeMoves) {
  Input::Push({TouchEvent::Kind::Down, 0, {0, 0}});
  Input::Push({TouchEvent::Kind::Move, 0, {5, 0}});
  Input::Push({TouchEvent::Kind::Move, 0, {9, 0}});
  Input::Push({TouchEvent::Kind::Up, 0, {12, 0}});
  Input::Push({TouchEvent::Kind::Down, 0, {50, 50}});  // a second tap of the same finger
  auto c = Step();
  // Five events give four changes: both moves and the travel to the release point fold into one
  // drag, placed before the release.
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[0].kind, PointerChange::Kind::Down);
  EXPECT_EQ(c[1].kind, PointerChange::Kind::Drag);
  EXPECT_EQ(c[1].position, (Vec2{12, 0})) << "moves up to the release are one drag";
  EXPECT_EQ(c[1].delta, (Vec2{12, 0}));
  EXPECT_EQ(c[2].kind, PointerChange::Kind::Up);
  EXPECT_EQ(c[3].kind, PointerChange::Kind::Down);
  // The touch list has one entry per finger, so the first tap, begun and ended within this frame,
  // shows only in the pointer changes.
  EXPECT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
}

// A cancel (focus lost mid-drag) carries no position of its own: the finger goes away where
// it last was, and the UI hears a cancel, not a drag to the corner and a release there.
TEST_F(InputTest, ACancelEndsTheTouchWhereItLastWas) {
  Input::Push({TouchEvent::Kind::Down, 0, {100, 200}});
  Step();
  Input::Push({TouchEvent::Kind::Move, 0, {150, 250}});
  Step();
  Input::Push({TouchEvent::Kind::Cancel, 0, {}});
  auto c = Step();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].kind, PointerChange::Kind::Cancel);
  EXPECT_EQ(c[0].position, (Vec2{150, 250}));
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
  EXPECT_EQ(Input::GetTouch(0).position, (Vec2{150, 250}));
  // Zero, because the finger had already reached (150, 250) in the previous frame.
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vec2{0, 0}));
  Step();
  EXPECT_EQ(Input::TouchCount(), 0) << "and the game sees it go";

  // The moves made before the cancel in the same frame still count.
  Input::Push({TouchEvent::Kind::Down, 1, {10, 10}});
  Step();
  Input::Push({TouchEvent::Kind::Move, 1, {40, 10}});
  Input::Push({TouchEvent::Kind::Cancel, 1, {}});
  c = Step();
  // The move becomes a drag of its own, and the cancel then takes the position that drag reached.
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].kind, PointerChange::Kind::Drag);
  EXPECT_EQ(c[0].position, (Vec2{40, 10}));
  EXPECT_EQ(c[1].kind, PointerChange::Kind::Cancel);
  EXPECT_EQ(c[1].position, (Vec2{40, 10}));
}

TEST_F(InputTest, BrokenEventsNeverReachTheGame) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Input::Push({TouchEvent::Kind::Down, 0, {nan, 1}});
  Input::Push({TouchEvent::Kind::Move, 4, {1, 1}});  // never pressed
  Input::Push({TouchEvent::Kind::Up, 5, {1, 1}});
  EXPECT_TRUE(Step().empty());
  EXPECT_EQ(Input::TouchCount(), 0);
  Input::Push({TouchEvent::Kind::Down, 0, {1, 1}});
  // The press before it stands; the infinite move is dropped whole and the finger stays at (1, 1).
  Input::Push({TouchEvent::Kind::Move, 0, {std::numeric_limits<float>::infinity(), 1}});
  Step();
  EXPECT_EQ(Input::GetTouch(0).position, (Vec2{1, 1}));
}

TEST_F(InputTest, ScriptedTouchesArriveThroughTheEngineFrameByFrame) {
  Engine engine;
  FrameServices services(engine);
  services.Script().Down(0, {100, 100}).Wait(2).MoveTo(0, {200, 100}).Wait(1).Up(0);
  std::vector<int> counts;
  std::vector<Vec2> positions;
  for (int i = 0; i < 6; ++i) {
    // The engine updates the input itself here, so the fixture's Step is not called.
    engine.RunFrames(1);
    counts.push_back(Input::TouchCount());
    positions.push_back(Input::GetTouch(0).position);
  }
  // Frame 0 presses, frame 2 moves after the wait of two, and frame 3 releases. The ended touch is
  // still listed in frame 3, so the count falls to 0 in frame 4.
  EXPECT_EQ(counts, (std::vector<int>{1, 1, 1, 1, 0, 0}));
  EXPECT_EQ(positions[1], (Vec2{100, 100}));
  EXPECT_EQ(positions[2], (Vec2{200, 100}));
  EXPECT_TRUE(services.Script().Done());
}

TEST_F(InputTest, ScriptDragMovesInEvenSteps) {
  TouchScript s;
  s.Drag(2, {0, 0}, {100, 0}, 4);
  std::vector<float> xs;
  for (int i = 0; i < 8; ++i) {
    // The script pushes its events first, then the input update takes them in, so both belong to
    // the same frame.
    s.Step();
    Step();
    if (Input::TouchCount() > 0) xs.push_back(Input::GetTouch(0).position.x);
  }
  // Four steps of 25 after the press at 0. The second 100 is the release, listed for one more
  // frame, and the last two of the eight frames have no touch.
  EXPECT_EQ(xs, (std::vector<float>{0, 25, 50, 75, 100, 100}));
}

}  // namespace
