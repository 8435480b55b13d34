// Raycasts and layers.
#include <cmath>

#include "platform/physics/CollisionMatrix.h"
#include "tests/platform/physics/PhysicsFixture.h"

namespace physics_test {

// One ray along +Z: its length and layer mask, and what it should meet. The distance is compared
// only when a hit is expected.
struct RayCase {
  const char* name;
  float maxDistance;
  int mask;
  const char* expect;  // name of the object hit, or "" for none
  float distance;
};

// Sets up two targets in line, so that length and mask alone decide which one is hit.
class RaycastCases : public PhysicsTest, public ::testing::WithParamInterface<RayCase> {
 protected:
  void SetUp() override {
    // Along +Z from the origin: a near box on layer 5 and a far wall on the picking layer.
    near = Box("Near", {0, 0, 5});
    near->SetLayer(5);
    BodyOf(near).SetUseGravity(false);
    far = scene().CreateObject("Far");
    // Looked up by name, while the masks below use the constant. The cases expecting Far hold only
    // if both mean the same layer.
    far->SetLayer(Layers::NameToIndex("PickingPlane"));
    far->Node().SetPosition({0, 0, 10});
    // The wall's front face is at 10 - 0.1 = 9.9 and the near box's at 5 - 0.5 = 4.5, the
    // distances the cases expect.
    far->AddComponent<BoxCollider>()->SetSize({20, 20, 0.2f});
  }
  SceneObject* near = nullptr;
  SceneObject* far = nullptr;
};

TEST_P(RaycastCases, GivesTheNearestHitWithinDistanceOnTheMaskedLayers) {
  const RayCase& c = GetParam();
  // The direction has length 2 on purpose. Distances are in world units, so the near box is at 4.5
  // and not at 2.25 direction lengths.
  std::optional<RaycastHit> hit = world().Raycast({{0, 0, 0}, {0, 0, 2}}, c.maxDistance, c.mask);
  if (std::string(c.expect).empty()) {
    EXPECT_FALSE(hit.has_value());
    return;
  }
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->node->Name(), c.expect);
  EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
  EXPECT_NEAR(hit->point.z, c.distance, 1e-3f);
  EXPECT_NEAR(hit->normal.z, -1, 1e-4f) << "facing the ray";
  ASSERT_NE(hit->collider, nullptr);
  EXPECT_EQ(&hit->collider->GetObject(), &hit->node->Object());
  // The near box has a PhysicsBody; the wall is a lone collider, so its hit carries no body.
  EXPECT_EQ(hit->body != nullptr, std::string(c.expect) == "Near");
}

// A mask has one bit per layer, so the index is shifted into place.
const int kPicking = 1 << Layers::kPickingPlane;
// The too short ray ends 0.1 before the near face. The one of length 6 passes the near box, which
// its mask leaves out, and ends before the wall. An infinite length is valid.
INSTANTIATE_TEST_SUITE_P(
    Query, RaycastCases,
    ::testing::Values(RayCase{"nearest_of_all", 100, Layers::kAllMask, "Near", 4.5f},
                      RayCase{"mask_skips_the_near_box", 100, kPicking, "Far", 9.9f},
                      RayCase{"mask_with_both", 100, kPicking | (1 << 5), "Near", 4.5f},
                      RayCase{"too_short", 4.4f, Layers::kAllMask, "", 0},
                      RayCase{"reaches_only_the_near_box", 6, kPicking, "", 0},
                      RayCase{"unnamed_layer_mask", 100, 1 << 7, "", 0},
                      RayCase{"endless", INFINITY, kPicking, "Far", 9.9f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, RaysSeeNodesAsTheyStandNowAndRejectNaN) {
  SceneObject* wall = scene().CreateObject("Wall");
  wall->AddComponent<BoxCollider>()->SetSize({4, 4, 0.2f});
  wall->Node().SetPosition({0, 0, 3});
  auto hit = world().Raycast({{0, 0, 0}, {0, 0, 1}}, 10);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 2.9f, 1e-3f);
  wall->Node().SetPosition({0, 0, 6});  // no step in between
  // The wall moved 3 units without a step, and the distance must follow from 2.9 to 5.9. The query
  // itself has to take in moved nodes.
  hit = world().Raycast({{0, 0, 0}, {0, 0, 1}}, 10);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 5.9f, 1e-3f);

  ErrorLog errors;
  EXPECT_FALSE(world().Raycast({{std::nanf(""), 0, 0}, {0, 0, 1}}, 10));
  EXPECT_FALSE(world().Raycast({{0, 0, 0}, {0, 0, 1}}, std::nanf("")));
  // One error for the NaN origin and one for the NaN length. The count is taken before the zero
  // direction is tried.
  EXPECT_EQ(errors.lines.size(), 2u);
  EXPECT_FALSE(world().Raycast({{0, 0, 0}, {0, 0, 0}}, 10)) << "no direction, no hit";
}

TEST_F(PhysicsTest, RaysFindTheChildColliderOfACompoundBody) {
  SceneObject* body = scene().CreateObject("Body");
  body->AddComponent<PhysicsBody>()->SetUseGravity(false);
  SceneObject* left = scene().CreateObject("Left", &body->Node());
  left->Node().SetLocalPosition({-1, 0, 0});
  left->AddComponent<BoxCollider>();
  SceneObject* right = scene().CreateObject("Right", &body->Node());
  right->Node().SetLocalPosition({1, 0, 0});
  right->AddComponent<SphereCollider>();
  // Moving the parent after the children are placed carries them to (-1, 0, 5) and (1, 0, 5).
  body->Node().SetPosition({0, 0, 5});
  auto hit = world().Raycast({{1, 0, 0}, {0, 0, 1}}, 10);
  ASSERT_TRUE(hit);
  // A hit on a compound body reports the body's node, while the collider tells which child was
  // struck.
  EXPECT_EQ(hit->node, &body->Node());
  EXPECT_EQ(hit->body, body->GetComponent<PhysicsBody>());
  EXPECT_EQ(hit->collider, right->GetComponent<Collider>());
  EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
  hit = world().Raycast({{-1, 0, 0}, {0, 0, 1}}, 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, left->GetComponent<Collider>());
}

TEST_F(PhysicsTest, TheCollisionMatrixDecidesWhichLayersMeet) {
  Floor();
  SceneObject* a = Box("OnLayer8", {-2, 1, 0});
  a->SetLayer(8);
  SceneObject* b = Box("OnPickingPlane", {2, 1, 0});
  b->SetLayer(Layers::kPickingPlane);
  EXPECT_FALSE(CollisionMatrix::Collides(Layers::kPickingPlane, Layers::kDefault));
  // Turns off just this pair; the picking layer needs no setting, as it already ignores the
  // default layer.
  CollisionMatrix::SetCollides(8, Layers::kDefault, false);
  Steps(50);
  // A box held by the floor would rest at 0.5. Both start above it, so only their layers can let
  // them fall through.
  EXPECT_LT(a->Node().Position().y, -1) << "layer 8 no longer meets the floor";
  EXPECT_LT(b->Node().Position().y, -1) << "the picking layer is for rays only";
  // Puts the defaults back before the next part, which needs the usual matrix.
  CollisionMatrix::Reset();
  EXPECT_TRUE(CollisionMatrix::Collides(8, Layers::kDefault));

  // A layer change on a live object is picked up at the next step.
  SceneObject* c = Box("Changes", {0, 1, 5});
  Steps(30);
  EXPECT_NEAR(c->Node().Position().y, 0.5f, 0.02f);
  // The box is at rest on the floor when its layer changes, so the existing contact has to be
  // given up for it to fall.
  c->SetLayer(Layers::kPickingPlane);
  Steps(30);
  EXPECT_LT(c->Node().Position().y, 0);

  ErrorLog errors;
  // An index out of range is refused with an error that names both layers.
  CollisionMatrix::SetCollides(40, 0, false);
  EXPECT_TRUE(errors.Contains("[CollisionMatrix.SetCollides] layers 40 and 0"));
}

}  // namespace physics_test
