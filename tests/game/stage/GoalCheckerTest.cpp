// Goal checkers: inert during play, reporting every contact once switched on.
#include "stage/BalancingStageGoalChecker.h"
#include "tests/game/objects/ObjectsFixture.h"

namespace objects_test {
namespace {

// Builds a goal checker board from a template, drops balls on it and counts callback calls in
// three phases: inert, switched on, and switched on without a callback. One board and one counter
// run through the whole test, so each phase relies on the state the previous one left.
class GoalCheckerTest : public ObjectsTest {
 protected:
  // A board held in place by its authored constraints once the simulation moves it.
  BalancingStageGoalChecker* Board(float top) {
    Template t(nlohmann::json::parse(R"({"name": "DefeatBoard", "id": "board", "components": [
        {"type": "PhysicsBody", "FreezePositionX": true, "FreezePositionY": true, "FreezePositionZ": true,
         "FreezeRotationX": true, "FreezeRotationY": true, "FreezeRotationZ": true},
        {"type": "BoxCollider", "Size": [12, 0.5, 4]},
        {"type": "BalancingStageGoalChecker", "_rigidbody": "board"}]})"),
               "board.json");
    SceneObject* o = Instantiate(t, scene());
    // The box is 0.5 high and centred on its node, so half of that is taken off to put the upper
    // face at `top`.
    o->Node().SetPosition({0, top - 0.25f, 0});
    return o->GetComponent<BalancingStageGoalChecker>();
  }
  SceneObject* Ball(float x, float y) {
    SceneObject* o = scene().CreateObject("Ball");
    o->Node().SetPosition({x, y, 0});
    o->AddComponent<PhysicsBody>();
    o->AddComponent<SphereCollider>()->SetRadius(0.4f);
    return o;
  }
};

TEST_F(GoalCheckerTest, InertUntilSwitchedOnThenEveryContactCalls) {
  Floor(-5);
  BalancingStageGoalChecker* board = Board(0);
  int calls = 0;
  board->SetCallback([&] { ++calls; });
  Frames(1);  // started: kinematic and detecting nothing
  EXPECT_TRUE(board->Rigidbody()->IsKinematic());
  EXPECT_FALSE(board->Rigidbody()->DetectCollisions());
  SceneObject* through = Ball(0, 2);
  Frames(90);
  EXPECT_LT(through->Node().Position().y, -3.0f) << "fell through the inert board";
  EXPECT_EQ(calls, 0);

  board->SetEnableCollision(true);
  EXPECT_FALSE(board->Rigidbody()->IsKinematic());
  EXPECT_TRUE(board->Rigidbody()->DetectCollisions());
  // Different heights make the balls land at different times, and x = -3, 0 and 3 keeps them apart
  // on a board reaching from -6 to 6.
  SceneObject* balls[] = {Ball(-3, 1.5f), Ball(0, 2.5f), Ball(3, 3.5f)};
  Frames(90);
  EXPECT_EQ(calls, 3);
  // A radius of 0.4 above a surface at 0.
  for (SceneObject* b : balls) EXPECT_NEAR(b->Node().Position().y, 0.4f, 0.05f) << "resting on the board";
  EXPECT_NEAR(board->Node().Position().y, -0.25f, 1e-4f) << "held by its own constraints";

  // Without a callback the contacts still happen, and call nothing.
  board->SetCallback(nullptr);
  // Lands between two resting balls, 1.5 from each, so it touches the board and not them.
  SceneObject* late = Ball(1.5f, 2);
  Frames(60);
  EXPECT_NEAR(late->Node().Position().y, 0.4f, 0.05f);
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(log.Errors().empty());
}

}  // namespace
}  // namespace objects_test
