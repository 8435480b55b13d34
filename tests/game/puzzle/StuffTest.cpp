// A piece's four physics states, its start place and its two turns, on a real body in a
// headless engine; the puzzle settings' load, its error line and its retry.
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/physics/PhysicsBody.h"
#include "platform/resources/ObjectBuilder.h"
#include "puzzle/Stuff.h"
#include "tests/game/puzzle/PuzzleTestSupport.h"

using namespace puzzletest;
using gametest::LogRecorder;
using platform::Freeze;
using platform::Vec3;

namespace {

// Builds one piece from a JSON template in a bare engine and calls its methods directly, with no
// state machine and no touches, then reads the results from its body and its model node. The two
// nodes share the turning: the body carries the turn about Z, and the model carries the turn about
// Y relative to the body. The settings test stands apart and works on a content folder whose
// settings file it removes and later puts back.
class StuffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The position is chosen here and read again by the marker test, which expects its centre at
    // (1, 2, 0).
    platform::Template t(PieceJson(0, {.name = "Piece", .position = {1, 2, 0}, .size = {1, 0.5f, 0.5f}}), "test");
    root = platform::Instantiate(t, game.Scene());
    ASSERT_NE(root, nullptr);
    stuff = root->GetComponent<Stuff>();
    ASSERT_NE(stuff, nullptr);
    body = stuff->RigidBody();
    ASSERT_NE(body, nullptr);
    game.Frames(3);  // into the physics world
  }
  Vec3 ModelEuler() const { return stuff->Model()->Node().EulerAngles(); }

  gametest::GameEngine game;
  platform::SceneObject* root = nullptr;
  Stuff* stuff = nullptr;
  platform::PhysicsBody* body = nullptr;
};

// Leaves a piece free to move in X and Y and to turn about Z, so it stays in the plane of play.
constexpr Freeze kPlanar = Freeze::PositionZ | Freeze::RotationX | Freeze::RotationY;

TEST_F(StuffTest, StartsSwitchedOff) {
  EXPECT_EQ(stuff->PhysicState(), EStuffPhysicState::Disable);
  EXPECT_TRUE(body->IsKinematic());
  EXPECT_FALSE(body->DetectCollisions());
}

TEST_F(StuffTest, EachStateSetsTheBodyInFull) {
  const struct {
    EStuffPhysicState state;
    float drag, angularDrag;
    Freeze constraints;
    bool awake;
  } cases[] = {
      {EStuffPhysicState::FullPhysic, 0.01f, 0.05f, kPlanar, true},
      {EStuffPhysicState::EditingPosition, 100000, 100000, kPlanar, false},
      {EStuffPhysicState::CheckScore, 0.01f, 0.05f, Freeze::PositionX | Freeze::PositionZ | Freeze::Rotation, true},
  };
  for (const auto& c : cases) {
    // Put to sleep first, so that being awake later can only come from the change of state.
    body->Sleep();
    stuff->ChangePhysicState(c.state);
    EXPECT_EQ(stuff->PhysicState(), c.state);
    EXPECT_FALSE(body->IsKinematic());
    EXPECT_TRUE(body->DetectCollisions());
    EXPECT_FLOAT_EQ(body->Drag(), c.drag);
    EXPECT_FLOAT_EQ(body->AngularDrag(), c.angularDrag);
    EXPECT_EQ(body->Constraints(), c.constraints);
    // Asked again it is applied again, and a waking state wakes the body again.
    body->Sleep();
    // The state is the same as before, so a shortcut for an unchanged state would leave the body
    // asleep and fail the waking cases. EditingPosition is the one that leaves it sleeping.
    stuff->ChangePhysicState(c.state);
    EXPECT_EQ(!body->IsSleeping(), c.awake) << static_cast<int>(c.state);
  }
}

TEST_F(StuffTest, DisableKeepsDragAndConstraintsAndAnUnknownStateChangesNothing) {
  stuff->ChangePhysicState(EStuffPhysicState::FullPhysic);
  // FullPhysic comes first to give drag and constraints known values; Disable must then change
  // only the kinematic and collision flags.
  stuff->ChangePhysicState(EStuffPhysicState::Disable);
  EXPECT_TRUE(body->IsKinematic());
  EXPECT_FALSE(body->DetectCollisions());
  EXPECT_FLOAT_EQ(body->Drag(), 0.01f);
  EXPECT_FLOAT_EQ(body->AngularDrag(), 0.05f);
  EXPECT_EQ(body->Constraints(), kPlanar);

  stuff->ChangePhysicState(static_cast<EStuffPhysicState>(7));
  // The number is stored even though no settings belong to it, so PhysicState() can report a state
  // the body does not reflect.
  EXPECT_EQ(static_cast<int>(stuff->PhysicState()), 7);
  EXPECT_TRUE(body->IsKinematic());
  EXPECT_FLOAT_EQ(body->Drag(), 0.01f);
}

TEST_F(StuffTest, InitWithIngameStandsThePieceUnturnedAtItsStartPlace) {
  // The state and both turns are moved away from their defaults first, so each check below shows a
  // real reset.
  stuff->ChangePhysicState(EStuffPhysicState::FullPhysic);
  stuff->RotationZ(30);
  stuff->RotationY(40);
  stuff->InitWithIngame(0.3f);
  EXPECT_EQ(body->Node().Position(), Vec3(0.3f, 8.5f, 0));
  // The w of a rotation is the cosine of half its angle, so 1 means no turn about any axis.
  EXPECT_NEAR(body->Node().Rotation().w, 1, 1e-6f);
  EXPECT_NEAR(stuff->Model()->Node().Rotation().w, 1, 1e-6f);
  EXPECT_EQ(stuff->YAngle(), 0);
  EXPECT_TRUE(body->IsKinematic());
  EXPECT_FALSE(body->DetectCollisions());
  EXPECT_EQ(stuff->PhysicState(), EStuffPhysicState::Disable);
}

TEST_F(StuffTest, RotationYIsRelativeAndKeepsOnlyTheBodysZTurn) {
  stuff->RotationY(10);
  stuff->RotationY(10);
  EXPECT_FLOAT_EQ(stuff->YAngle(), 20);
  EXPECT_NEAR(ModelEuler().y, 20, 1e-3f);

  // Sets the Y angle back to 0, so the 5 expected below is not added to the earlier 20.
  stuff->InitWithIngame(0);
  body->Node().SetEulerAngles({10, 20, 30});  // a body turned more than about Z
  stuff->RotationY(5);
  Vec3 e = body->Node().EulerAngles();
  EXPECT_NEAR(e.x, 0, 1e-3f);
  EXPECT_NEAR(e.y, 0, 1e-3f);
  EXPECT_NEAR(e.z, 30, 1e-3f);
  EXPECT_FLOAT_EQ(stuff->YAngle(), 5);
}

TEST_F(StuffTest, RotationZIsAbsoluteAndKeepsTheModelsYTurn) {
  stuff->RotationY(25);
  stuff->RotationZ(45);
  stuff->RotationZ(10);
  EXPECT_NEAR(stuff->ZAngle(), 10, 1e-3f) << "not 55";
  // The model's turn relative to the body is still 25° about up.
  platform::Quat rel = body->Node().Rotation().Inverse() * stuff->Model()->Node().Rotation();
  // Taking the body's rotation out first matters: the model's world rotation mixes the 10° about Z
  // with the 25° about Y.
  EXPECT_NEAR(rel.Euler().y, 25, 1e-3f);
}

TEST_F(StuffTest, MarkersAreWorldPositionsOfTheirNodes) {
  EXPECT_EQ(stuff->CenterPointPosition(), Vec3(1, 2, 0));
  // Each turning marker sits 1.05 from the centre: the Z marker above it at 2 + 1.05, the Y marker
  // to its right at 1 + 1.05.
  EXPECT_NEAR(stuff->RotationZPointPosition().y, 3.05f, 1e-5f);
  EXPECT_NEAR(stuff->RotationYPointPosition().x, 2.05f, 1e-5f);
}

// A settings file that is not there: every access says so and gives nothing, and the
// next access tries again, so the file written later is picked up and then held.
TEST(StuffSettingsTest, AMissingFileIsReportedOnEveryAccessAndRetried) {
  constexpr const char* kLine = "[StuffSettings] 셋팅 정보를 불러오지 못했습니다.";
  PuzzleContent content{std::vector<json>{}};
  const std::filesystem::path file = content.Root() / "Settings/StuffSettings.json";
  // Asserted, because if there were no file to remove, the three failed accesses would prove
  // nothing about this path.
  ASSERT_TRUE(std::filesystem::remove(file));
  LogRecorder log;
  for (int access = 1; access <= 3; ++access) {
    EXPECT_EQ(StuffSettings::Get(), nullptr);
    EXPECT_EQ(log.Count(kLine), access);
  }
  std::filesystem::copy_file(gametest::kContent / "Settings/StuffSettings.json", file);
  // Drops the three expected lines, so the last check sees only what happens after the file is
  // back.
  log.Clear();
  auto settings = StuffSettings::Get();
  ASSERT_NE(settings, nullptr);
  EXPECT_NE(settings->Template_SuffUI(), nullptr);
  EXPECT_EQ(StuffSettings::Get(), settings) << "loaded once and held";
  EXPECT_EQ(log.Errors(), std::vector<std::string>{});
}

}  // namespace
