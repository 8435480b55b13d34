/*
 * Drops one unit box from height 3 and checks it rests on the floor.
 */
#include "tests/platform/physics/PhysicsFixture.h"

namespace physics_test {

TEST_F(PhysicsTest, BoxFallsOntoFloor) {
  Floor();
  SceneObject* box = Box("Box", {0, 3, 0});
  Steps(150);
  EXPECT_NEAR(box->Node().Position().y, 0.5f, 0.02f);
  EXPECT_EQ(world().SimulatedBodyCount(), 1);
}

}  // namespace physics_test
