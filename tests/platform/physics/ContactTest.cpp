// Contact-begin events: once per new pair, to every enabled component of both shown
// objects, with normals pointing from the other body towards the notified one.
#include "tests/platform/physics/PhysicsFixture.h"

namespace physics_test {

// Sits beside a ContactProbe on the same object, so a test can tell delivery per component from
// delivery per object.
class Counter : public Component {
 public:
  void OnContactBegin(const Contact&) override { ++count; }
  int count = 0;
};

TEST_F(PhysicsTest, ContactBeginsOncePerPairWithNormalsTowardsTheNotifiedBody) {
  SceneObject* floor = Floor();
  auto* floorProbe = floor->AddComponent<ContactProbe>();
  SceneObject* box = Box("Box", {0, 2, 0});
  auto* boxProbe = box->AddComponent<ContactProbe>();
  auto* second = box->AddComponent<Counter>();
  // The box's underside starts 1.5 above the floor. The long rest after landing matters: a contact
  // reported again on each step would push the counts below past one.
  Steps(150);  // lands, rests three seconds

  ASSERT_EQ(boxProbe->seen.size(), 1u);
  EXPECT_EQ(boxProbe->seen[0].other, floor);
  EXPECT_EQ(boxProbe->seen[0].body, nullptr) << "the floor is a static collider";
  // With no points the loop below would pass without checking anything.
  ASSERT_FALSE(boxProbe->seen[0].points.empty());
  for (const ContactPoint& p : boxProbe->seen[0].points) {
    EXPECT_GT(p.normal.y, 0.99f) << "from the floor up into the box";
    EXPECT_NEAR(p.point.y, 0, 0.05f);
  }
  EXPECT_EQ(second->count, 1) << "every component of the object hears it";
  ASSERT_EQ(floorProbe->seen.size(), 1u);
  EXPECT_EQ(floorProbe->seen[0].other, box);
  EXPECT_EQ(floorProbe->seen[0].body, &BodyOf(box));
  // The same touch seen from the other side: the normal points from the box down into the floor,
  // so its sign is reversed.
  for (const ContactPoint& p : floorProbe->seen[0].points) EXPECT_LT(p.normal.y, -0.99f);

  // Lifted off and dropped again: a new pair begins.
  box->Node().SetPosition({0, 2, 0});
  // The lift leaves a gap of 1.5 under the box, which ends the old pair. Landing again takes both
  // probes from 1 entry to 2.
  Steps(100);
  EXPECT_EQ(boxProbe->seen.size(), 2u);
  EXPECT_EQ(floorProbe->seen.size(), 2u);
}

TEST_F(PhysicsTest, BodiesLandingOnEachOtherEachHearTheOther) {
  Floor();
  SceneObject* lower = Box("Lower", {0, 0.5f, 0});
  // The upper box's underside is at 1.3 and the lower one's top at 1.0, so they start 0.3 apart
  // and meet during the steps.
  SceneObject* upper = Box("Upper", {0, 1.8f, 0});
  auto* lowerProbe = lower->AddComponent<ContactProbe>();
  auto* upperProbe = upper->AddComponent<ContactProbe>();
  Steps(100);
  // Counted by partner, because the lower box also records its contact with the floor.
  ASSERT_EQ(upperProbe->CountWith(lower), 1);
  ASSERT_EQ(lowerProbe->CountWith(upper), 1);
  for (auto& s : upperProbe->seen) {
    // Entries about other partners are skipped, since their normals need not point this way.
    if (s.other != lower) continue;
    for (auto& p : s.points) EXPECT_GT(p.normal.y, 0.99f);
  }
  for (auto& s : lowerProbe->seen) {
    if (s.other != upper) continue;
    for (auto& p : s.points) EXPECT_LT(p.normal.y, -0.99f);
  }
}

TEST_F(PhysicsTest, RestartedContactsBeginAgainOnceAtTheNextStep) {
  SceneObject* floor = Floor();
  SceneObject* lower = Box("Lower", {0, 0.5f, 0});
  SceneObject* upper = Box("Upper", {0, 1.8f, 0});
  auto* lowerProbe = lower->AddComponent<ContactProbe>();
  auto* upperProbe = upper->AddComponent<ContactProbe>();
  auto* floorProbe = floor->AddComponent<ContactProbe>();
  Steps(100);  // stacked and resting
  ASSERT_EQ(upperProbe->CountWith(lower), 1);
  ASSERT_EQ(lowerProbe->CountWith(floor), 1);

  // The restart has to come before the step: the new begin is looked for after exactly one step.
  BodyOf(upper).RestartContacts();
  Steps(1);
  EXPECT_EQ(upperProbe->CountWith(lower), 2) << "what it rests on begins again";
  EXPECT_EQ(lowerProbe->CountWith(upper), 2) << "for both of the pair";
  EXPECT_EQ(lowerProbe->CountWith(floor), 1) << "pairs without it go on";
  EXPECT_EQ(floorProbe->seen.size(), 1u);
  // The last entry is the repeated begin, which must carry points with the same upward direction
  // as the first.
  for (const ContactPoint& p : upperProbe->seen.back().points) EXPECT_GT(p.normal.y, 0.99f);
  Steps(50);
  EXPECT_EQ(upperProbe->CountWith(lower), 2) << "once: then the pair goes on as before";

  // Asked for where nothing touches it, nothing begins.
  upper->Node().SetPosition({3, 5, 0});
  // At height 5 the box is well clear of the floor and the stack, so there is no pair to begin
  // again. Its total stays at the two begins with the lower box.
  BodyOf(upper).RestartContacts();
  Steps(1);
  EXPECT_EQ(upperProbe->seen.size(), 2u);
}

TEST_F(PhysicsTest, HiddenObjectsAndDisabledComponentsHearNothing) {
  SceneObject* floor = Floor();
  auto* floorProbe = floor->AddComponent<ContactProbe>();
  // Disabling one component must not silence its neighbour: the counter on the same floor still
  // hears the landing, and so does the box's probe.
  floorProbe->SetEnabled(false);
  auto* floorCounter = floor->AddComponent<Counter>();
  SceneObject* box = Box("Box", {0, 1, 0});
  auto* boxProbe = box->AddComponent<ContactProbe>();
  Steps(60);
  EXPECT_TRUE(floorProbe->seen.empty());
  EXPECT_EQ(floorCounter->count, 1);
  EXPECT_EQ(boxProbe->seen.size(), 1u);
}

// A handler that changes the scene while contacts are being delivered. It counts first, so the
// call is recorded whatever the changes do.
class HideOnContact : public Component {
 public:
  void OnContactBegin(const Contact& c) override {
    ++count;
    if (hide) hide->SetActive(false);
    // Compares with the other object of the contact, so touching anything else leaves the target
    // alone.
    if (c.object == destroy) GetScene().Destroy(c.object);
  }
  SceneObject* hide = nullptr;
  SceneObject* destroy = nullptr;
  int count = 0;
};

TEST_F(PhysicsTest, HandlersMayHideOrDestroyObjectsDuringDispatch) {
  SceneObject* floor = Floor();
  auto* handler = floor->AddComponent<HideOnContact>();
  SceneObject* a = Box("A", {-2, 1, 0});
  SceneObject* b = Box("B", {2, 1, 0});
  auto* aProbe = a->AddComponent<ContactProbe>();
  // The reference tests false once its object is gone, which a raw pointer could not show.
  Ref<SceneObject> bRef = b;
  handler->hide = a;     // hidden at the first contact, maybe before A hears its own
  handler->destroy = b;  // destroyed when it touches the floor
  // Both boxes start 0.5 above the floor and so land together. The handler must hear both contacts
  // even though the first call already hides A.
  Steps(60);
  EXPECT_EQ(handler->count, 2);
  EXPECT_FALSE(a->ActiveSelf());
  // Either 0 or 1 is right, depending on whether A was told before the floor's handler hid it.
  EXPECT_LE(aProbe->seen.size(), 1u);
  EXPECT_FALSE(bRef) << "destroyed at the end of its frame";
  // A is hidden and B destroyed, and the static floor does not count as a simulated body.
  EXPECT_EQ(world().SimulatedBodyCount(), 0);
  EXPECT_EQ(world().TouchingPairCount(), 0);
}

TEST_F(PhysicsTest, ADestroyedBodyLeavesTheSimulationAtTheNextStep) {
  Floor();
  SceneObject* lower = Box("Lower", {0, 0.5f, 0});
  SceneObject* upper = Box("Upper", {0, 1.5f, 0});
  Steps(30);
  // Floor with lower, and lower with upper.
  EXPECT_EQ(world().TouchingPairCount(), 2);
  scene().Destroy(lower);  // takes effect at the end of the frame
  Steps(1);
  EXPECT_EQ(world().SimulatedBodyCount(), 1);
  Steps(60);
  EXPECT_NEAR(upper->Node().Position().y, 0.5f, 0.02f) << "it fell onto the floor, woken by the removal";
  EXPECT_EQ(world().TouchingPairCount(), 1);
}

TEST_F(PhysicsTest, HidingABodyRemovesItAndShowingItAgainWakesItsNeighbours) {
  Floor();
  SceneObject* lower = Box("Lower", {0, 0.5f, 0});
  SceneObject* upper = Box("Upper", {0, 1.5f, 0});
  Steps(200);  // both asleep
  ASSERT_TRUE(BodyOf(upper).IsSleeping());
  lower->SetActive(false);
  // Checked with no step in between: the waking happens within the SetActive call itself.
  EXPECT_FALSE(BodyOf(upper).IsSleeping()) << "the bodies around a removed one wake";
  Steps(60);
  EXPECT_NEAR(upper->Node().Position().y, 0.5f, 0.02f);
  Steps(200);
  ASSERT_TRUE(BodyOf(upper).IsSleeping());
  // Shown again where it stood: it now overlaps the upper box and pushes it out.
  lower->SetActive(true);
  // The upper box has fallen to height 0.5, exactly where the lower one reappears, so the two
  // overlap almost completely.
  Steps(1);
  EXPECT_FALSE(BodyOf(upper).IsSleeping());
}

}  // namespace physics_test
