// The puzzle touch controller through scripted touches on the in-game scene: the move
// handle drags the piece's body over the picking plane keeping the piece's depth, a
// turning handle registers and moves nothing, and without a touch, after a release, off
// the plane or with the plane beyond the ray's reach of 100 units nothing moves. Its
// object comes back in a scene loaded later; without a running scene it says it cannot be
// made, and is made at the next access once there is one.
#include <gtest/gtest.h>

#include "platform/app/Engine.h"
#include "platform/math/Quat.h"
#include "platform/math/Ray.h"
#include "puzzle/TouchController.h"
#include "tests/game/puzzle/PuzzleTestSupport.h"

using namespace puzzletest;
using gametest::LogRecorder;
using platform::Vec2;
using platform::Vec3;

namespace {

// A piece whose body is a child of its own node, the own node standing at z = 0.2.
json DeepPiecePuzzle() {
  json puzzle = PuzzleJson(1, {{.name = "Deep", .position = {0, 0.3f, 0.2f}}}, {{}});
  json& piece = puzzle["children"][0];
  json body = {{"name", "Body"}, {"id", "p0_body"}, {"components", {piece["components"][1]}}, {"children", piece["children"]}};
  piece["components"].erase(1);
  piece["components"][0]["_rigidbody"] = "p0_body";
  piece["children"] = json::array({body});
  return puzzle;
}

class TouchControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game = std::make_unique<PuzzleGame>(content.Root());
    ASSERT_TRUE(game->EnterPuzzleMode());
    ASSERT_TRUE(game->WaitArranging());
    group = game->Group(0);
    ASSERT_NE(group, nullptr);
    stuff = group->HandleTranslate()->GetStuff();
  }
  // Where the ray through a screen point meets the plane z = 0 (the picking plane).
  static Vec3 OnPlane(Vec2 screen) {
    platform::Ray ray = platform::Camera::Main()->ScreenPointToRay({screen.x, screen.y, 0});
    float t = -ray.origin.z / ray.direction.z;
    return ray.origin + ray.direction * t;
  }
  Vec3 BodyAt() const { return stuff->RigidBody()->Node().Position(); }
  TouchController* Controller() { return TouchController::Of(game->game.Scene()); }

  PuzzleContent content{std::vector<json>{DeepPiecePuzzle()}};
  std::unique_ptr<PuzzleGame> game;
  StuffUI* group = nullptr;
  Stuff* stuff = nullptr;
};

TEST_F(TouchControllerTest, TheMoveHandleDragsTheBodyOverThePlaneKeepingItsDepth) {
  ASSERT_NEAR(BodyAt().z, 0, 1e-5f) << "the start row stands at z = 0";
  ASSERT_NEAR(stuff->Node().Position().z, 0.2f, 1e-5f);
  Vec2 from = PuzzleGame::CentreOf(group->HandleTranslate());
  Vec2 to = from + Vec2(90, 200);
  game->Script().Down(0, from).Wait(2).MoveTo(0, to).Wait(3);
  game->Play();
  Vec3 hit = OnPlane(to);
  EXPECT_NEAR(BodyAt().x, hit.x, 1e-3f);
  EXPECT_NEAR(BodyAt().y, hit.y, 1e-3f);
  EXPECT_NEAR(BodyAt().z, 0.2f, 1e-5f);
  EXPECT_EQ(Controller()->HandlingStuff(), stuff);
  EXPECT_EQ(Controller()->HandleType(), EStuffHandleType::Translate);

  // Released: the next steps move nothing, and the type is kept.
  game->Script().Up(0);
  game->Play();
  Vec3 after = BodyAt();
  game->Script().Down(1, to + Vec2(200, 0)).Wait(3).Up(1);  // a finger elsewhere
  game->Play();
  EXPECT_NEAR((BodyAt() - after).Length(), 0, 1e-3f);
  EXPECT_EQ(Controller()->HandlingStuff(), nullptr);
  EXPECT_EQ(Controller()->HandleType(), EStuffHandleType::Translate);
}

TEST_F(TouchControllerTest, ATurningHandleRegistersButMovesNothing) {
  game->Script().Tap(PuzzleGame::CentreOf(group->HandleTranslate()));
  game->Play();
  Vec3 before = BodyAt();
  Vec2 z = PuzzleGame::CentreOf(group->HandleRotationZ());
  game->Script().Down(0, z).Wait(3);
  game->Play();
  EXPECT_EQ(Controller()->HandlingStuff(), stuff);
  EXPECT_EQ(Controller()->HandleType(), EStuffHandleType::RotationZ);
  EXPECT_NEAR((BodyAt() - before).Length(), 0, 1e-3f);
  game->Script().Up(0);
  game->Play();
}

TEST_F(TouchControllerTest, WithoutATouchOrOffThePlaneThePieceStays) {
  Vec3 before = BodyAt();
  Controller()->StartHandling(stuff, EStuffHandleType::Translate);
  game->Frames(5);
  EXPECT_NEAR((BodyAt() - before).Length(), 0, 1e-3f) << "no touch";

  // The plane taken off its layer: every ray misses.
  platform::SceneObject* plane = game->Find("World/PickingPlane");
  ASSERT_NE(plane, nullptr);
  plane->SetLayer(0);
  Vec2 from = PuzzleGame::CentreOf(group->HandleTranslate());
  game->Script().Down(0, from).Wait(2).MoveTo(0, from + Vec2(0, 150)).Wait(3).Up(0);
  game->Play();
  EXPECT_NEAR((BodyAt() - before).Length(), 0, 1e-3f) << "the ray hit nothing";
}

TEST_F(TouchControllerTest, TheRayReachesTheFirstHundredUnits) {
  // The picking plane turned square to the ray through `to`, its near face `distance`
  // along it: that ray meets it there and every other ray farther away.
  const struct {
    float distance;
    bool moves;
  } cases[] = {{99.9f, true}, {100.1f, false}};
  platform::SceneObject* plane = game->Find("World/PickingPlane");
  ASSERT_NE(plane, nullptr);
  const Vec3 start = BodyAt();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    stuff->RigidBody()->Node().SetPosition(start);
    game->Frames(2);  // the handles follow the piece back
    Vec2 from = PuzzleGame::CentreOf(group->HandleTranslate());
    Vec2 to = from + Vec2(60, 150);
    platform::Ray ray = platform::Camera::Main()->ScreenPointToRay({to.x, to.y, 0});
    Vec3 dir = ray.direction.Normalized();
    plane->Node().SetRotation(platform::Quat::FromToRotation({0, 0, 1}, dir));
    plane->Node().SetPosition(ray.origin + dir * (c.distance + 0.005f));  // the plane is 0.01 thick
    Vec3 hit = ray.origin + dir * c.distance;
    ASSERT_GT(Vec2(hit.x - start.x, hit.y - start.y).Length(), 1) << "a move that shows";

    game->Script().Down(0, from).Wait(2).MoveTo(0, to).Wait(3);
    game->Play();
    Vec3 expected = c.moves ? Vec3(hit.x, hit.y, stuff->Node().Position().z) : start;
    EXPECT_NEAR((BodyAt() - expected).Length(), 0, 2e-3f) << "body at " << BodyAt().x << ", " << BodyAt().y;
    game->Script().Up(0);
    game->Play();
  }
}

TEST_F(TouchControllerTest, ItsObjectIsMadeAgainInTheNextScene) {
  ASSERT_NE(Controller(), nullptr);
  ASSERT_NE(game->Find(TouchController::kObjectName), nullptr);
  ASSERT_TRUE(game->game.engine.LoadSceneNow(1));
  EXPECT_EQ(game->Find(TouchController::kObjectName), nullptr);
  ASSERT_NE(Controller(), nullptr);
  EXPECT_NE(game->Find(TouchController::kObjectName), nullptr);
  EXPECT_EQ(Controller()->HandlingStuff(), nullptr);
  EXPECT_EQ(Controller()->PickingLayerMask(), 1 << 2);
}

// Each scene has a controller of its own, with its object in that scene: one made for
// another scene holds nothing and leaves this scene's hold alone.
TEST_F(TouchControllerTest, EachSceneHasAControllerOfItsOwn) {
  Controller()->StartHandling(stuff, EStuffHandleType::RotationZ);
  {
    platform::Scene other(game->game.engine, "Other");
    TouchController* there = TouchController::Of(other);
    ASSERT_NE(there, nullptr);
    EXPECT_NE(there, Controller());
    EXPECT_NE(other.Find(TouchController::kObjectName), nullptr);
    EXPECT_EQ(there->HandlingStuff(), nullptr);
    EXPECT_EQ(there->HandleType(), EStuffHandleType::Translate);
    there->StopHandling();
  }
  EXPECT_EQ(Controller()->HandlingStuff(), stuff);
  EXPECT_EQ(Controller()->HandleType(), EStuffHandleType::RotationZ);
}

}  // namespace
