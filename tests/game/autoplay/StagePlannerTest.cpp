// The stage player's geometry: outlines read from what the scene draws agree with the
// outlines turned and moved by hand; clearances by separating axes; ways that keep clear of
// everything along their whole length, or none when there is none; places to turn where the
// whole turn is clear; parking places outside what must stay free, not below the build.
#include <cmath>

#include <gtest/gtest.h>

#include "autoplay/Outline.h"
#include "autoplay/StagePlanner.h"
#include "platform/app/Engine.h"
#include "platform/math/Quat.h"
#include "platform/render/MeshRenderer.h"

namespace {

using autoplay::Polygon;
using autoplay::Pose2;
using autoplay::StagePlanner;
using platform::Vec2;

Polygon Rect(Vec2 centre, Vec2 size) {
  Vec2 h = size * 0.5f;
  return autoplay::Hull({centre - h, {centre.x + h.x, centre.y - h.y}, centre + h, {centre.x - h.x, centre.y + h.y}});
}

// A room 8 wide and 8 high, walls at its sides.
autoplay::PlanWorld Room() {
  autoplay::PlanWorld w;
  w.areaMin = {-4, 0};
  w.areaMax = {4, 8};
  w.fixed = {Rect({-4.2f, 4}, {0.4f, 8}), Rect({4.2f, 4}, {0.4f, 8})};
  return w;
}

autoplay::PlanPiece Piece(Vec2 size, Pose2 pose) { return {{Rect({0, 0}, size)}, pose}; }

// Every point of the way, and the middle of every leg, leaves the piece clear of the rest.
void ExpectClearWay(const StagePlanner& planner, int k, Vec2 from, float degrees, const std::vector<Vec2>& way) {
  Vec2 at = from;
  for (Vec2 to : way) {
    for (int i = 1; i <= 20; ++i) {
      Vec2 p = at + (to - at) * (static_cast<float>(i) / 20.0f);
      EXPECT_TRUE(planner.Free(k, {p, degrees}, StagePlanner::kTouch)) << p.x << ", " << p.y;
    }
    at = to;
  }
}

TEST(StageOutlineTest, HullsAndClearances) {
  Polygon sq = autoplay::Hull({{1, 1}, {-1, -1}, {1, -1}, {-1, 1}, {0, 0}, {0.5f, 0.2f}});
  EXPECT_EQ(sq.points.size(), 4u) << "inner points dropped";
  const struct {
    Vec2 at;
    float degrees, margin;
    bool apart;
  } cases[] = {
      {{2.5f, 0}, 0, 0.4f, true},    // 0.5 apart
      {{2.5f, 0}, 0, 0.6f, false},   // not 0.6 apart
      {{1.9f, 0}, 0, -0.05f, false}, // overlapping by 0.1, more than the 0.05 let
      {{1.9f, 0}, 0, -0.15f, true},  // but less than 0.15
      {{2.3f, 0}, 45, 0.1f, false},  // the turned square's corner reaches 2.3 - 1.414
      {{2.6f, 0}, 45, 0.1f, true},   // and from 2.6 it stays 0.19 off
      {{3.5f, 0}, 45, 0.05f, true},
      {{0, 2.0f}, 0, 0, true},       // touching
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.at.x << "," << c.at.y << " turned " << c.degrees << " margin " << c.margin);
    Polygon other = autoplay::Placed(sq, {c.at, c.degrees});
    EXPECT_EQ(autoplay::Apart(sq, other, c.margin), c.apart);
  }
}

TEST(StageOutlineTest, WhatTheSceneDrawsTurnsTheWayThePosesSay) {
  platform::Engine engine({.headless = true});
  platform::SceneObject* o = engine.ActiveScene().CreateObject("Piece");
  auto* mesh = o->AddComponent<platform::MeshRenderer>();
  mesh->Shape = platform::MeshShape::Wedge;
  mesh->Size = {2.4f, 1.4f, 1.2f};
  const Pose2 pose{{1.5f, 3}, 30};
  o->Node().SetPosition({pose.at.x, pose.at.y, 30});
  o->Node().SetRotation(platform::Quat::FromEuler(0, 0, pose.degrees));
  // In the piece's own frame: the wedge as modelled.
  std::vector<Polygon> own = autoplay::OutlineOf(*o, autoplay::PoseOf(o->Node()));
  ASSERT_EQ(own.size(), 1u);
  ASSERT_EQ(own[0].points.size(), 3u) << "a triangle";
  EXPECT_NEAR(own[0].max.y, 0.7f, 1e-3f);
  EXPECT_NEAR(own[0].min.x, -1.2f, 1e-3f);
  // In the world: the same turned by the pose's angle and moved.
  std::vector<Polygon> world = autoplay::OutlineOf(*o);
  Polygon byHand = autoplay::Placed(own[0], pose);
  ASSERT_EQ(world[0].points.size(), 3u);
  for (Vec2 p : byHand.points) {
    float nearest = 1e9f;
    for (Vec2 q : world[0].points) nearest = std::min(nearest, Vec2::Distance(p, q));
    EXPECT_LT(nearest, 1e-3f);
  }
}

TEST(StagePlannerTest, AWayAroundWhatIsInBetweenOrNoneWhenShutIn) {
  autoplay::PlanWorld w = Room();
  w.pieces.push_back(Piece({1, 1}, {{-3, 1}, 0}));
  w.pieces.push_back(Piece({0.6f, 6}, {{0, 3}, 0}));  // a post in the middle, open above
  StagePlanner planner(w);
  auto way = planner.PathTo(0, {3, 1});
  ASSERT_TRUE(way.has_value());
  EXPECT_GE(way->size(), 2u) << "round the post, not through it";
  EXPECT_EQ(way->back(), Vec2(3, 1));
  ExpectClearWay(planner, 0, {-3, 1}, 0, *way);
  float top = 0;
  for (Vec2 p : *way) top = std::max(top, p.y);
  EXPECT_GT(top, 6.5f) << "over the top of the post";

  // The post up to the ceiling: no way.
  w.pieces[1] = Piece({0.6f, 8}, {{0, 4}, 0});
  StagePlanner shut(w);
  EXPECT_FALSE(shut.PathTo(0, {3, 1}).has_value());
  // Nor into a place something stands on.
  EXPECT_FALSE(shut.PathTo(0, {0, 4}).has_value());
}

TEST(StagePlannerTest, APlankTurnsWhereTheWholeTurnIsClear) {
  autoplay::PlanWorld w = Room();
  w.pieces.push_back(Piece({4, 0.4f}, {{0, 1}, 0}));   // a plank between two boxes
  w.pieces.push_back(Piece({1, 1}, {{-1.5f, 2}, 0}));
  w.pieces.push_back(Piece({1, 1}, {{1.5f, 2}, 0}));
  StagePlanner planner(w);
  EXPECT_FALSE(planner.CanTurnAt(0, {0, 1}, 90)) << "its ends would sweep through the boxes";
  auto spot = planner.TurnSpot(0, 90, {0, 6}, [](Vec2) { return true; });
  ASSERT_TRUE(spot.has_value());
  EXPECT_TRUE(planner.CanTurnAt(0, *spot, 90));
  EXPECT_TRUE(planner.PathTo(0, *spot).has_value());
  // Only left of the middle does the turn (counter-clockwise) miss the boxes: where the
  // turn handle can be worked only right of it, there is no place to turn.
  EXPECT_LT(spot->x, 0);
  EXPECT_FALSE(planner.TurnSpot(0, 90, {0, 6}, [](Vec2 p) { return p.x > 0; }).has_value());
  EXPECT_FALSE(planner.TurnSpot(0, 90, {0, 6}, [](Vec2) { return false; }).has_value());
}

TEST(StagePlannerTest, ParkingIsClearOfWhatMustStayFreeAndNotBelowTheBuild) {
  autoplay::PlanWorld w = Room();
  w.pieces.push_back(Piece({1, 1}, {{0, 2}, 0}));
  StagePlanner planner(w);
  const std::vector<Polygon> keepOut{Rect({0, 2}, {3, 2})};
  auto spots = planner.ParkingSpots(0, keepOut, {}, 3, 8);
  ASSERT_FALSE(spots.empty());
  for (Vec2 s : spots) EXPECT_TRUE(autoplay::Apart({autoplay::Placed(w.pieces[0].shape[0], {s, 0})}, keepOut, 0.1f));
  EXPECT_GE(spots.front().y - 0.5f, 3 - 1e-3f) << "the best is not below the build";
  for (size_t i = 1; i < spots.size(); ++i)
    for (size_t j = 0; j < i; ++j) EXPECT_GE(Vec2::Distance(spots[i], spots[j]), 0.5f) << "one per neighbourhood";
}

}  // namespace
