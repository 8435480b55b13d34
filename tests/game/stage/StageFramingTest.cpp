// A stage's framing: while the stage lives the main camera shows the authored region of
// the stage plane, whole and tight, on every screen shape; when the stage goes the camera
// is back where it was, also when a new stage came before the old one went.
#include "stage/BalancingStageFraming.h"
#include "tests/game/stage/StageTestSupport.h"

using namespace stagetest;

namespace {

// The authored region of the shipped test stages.
const Vec3 kCentre{0, 5.6f, kStageZ};
const Vec2 kSize{10, 17.8f};

void ExpectSceneFraming() {
  platform::Camera* camera = StageRig::Camera();
  EXPECT_NEAR((camera->Node().Position() - kSceneCameraPosition).Length(), 0, 1e-4f);
  EXPECT_NEAR(camera->Node().EulerAngles().x, 0, 1e-3f);
  EXPECT_FLOAT_EQ(camera->FieldOfView, kSceneFieldOfView);
}

TEST(StageFraming, TheCameraShowsTheWholeRegionOnEveryScreenShapeWhileTheStageLives) {
  const struct {
    const char* name;
    int width, height;
  } screens[] = {{"phone", 720, 1280}, {"tall phone", 1080, 2340}, {"desktop", 1280, 720}, {"square", 800, 800}};
  for (const auto& s : screens) {
    SCOPED_TRACE(s.name);
    StageRig rig;
    rig.engine.GetScreen().SetSize(s.width, s.height);
    BalancingStage* stage = rig.Load(901);
    ASSERT_NE(stage, nullptr);
    rig.Frames(1);
    // The region's corners on screen: all inside, and the tighter side touches the edges.
    Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (float dx : {-0.5f, 0.5f})
      for (float dy : {-0.5f, 0.5f}) {
        Vec2 p = StageRig::ScreenOf(kCentre + Vec3(dx * kSize.x, dy * kSize.y, 0));
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
      }
    EXPECT_GE(lo.x, -0.5f);
    EXPECT_GE(lo.y, -0.5f);
    EXPECT_LE(hi.x, s.width + 0.5f);
    EXPECT_LE(hi.y, s.height + 0.5f);
    bool tight = std::fabs(hi.x - lo.x - s.width) < 1 || std::fabs(hi.y - lo.y - s.height) < 1;
    EXPECT_TRUE(tight) << "region spans " << hi.x - lo.x << " x " << hi.y - lo.y;
    Vec2 centre = StageRig::ScreenOf(kCentre);
    EXPECT_NEAR(centre.x, s.width / 2.0f, 0.5f);
    EXPECT_NEAR(centre.y, s.height / 2.0f, 0.5f);
    // The screen turns: the camera follows.
    rig.engine.GetScreen().SetSize(s.height, s.width);
    rig.Frames(1);
    Vec2 turned = StageRig::ScreenOf(kCentre + Vec3(0.5f * kSize.x, 0.5f * kSize.y, 0));
    EXPECT_LE(turned.x, s.height + 0.5f);
    EXPECT_LE(turned.y, s.width + 0.5f);
    rig.Destroy(stage);
    ExpectSceneFraming();
  }
}

TEST(StageFraming, ANewStageMadeBeforeTheOldOneWentKeepsItsViewAndTheSceneGetsItsOwnBack) {
  StageRig rig;
  ExpectSceneFraming();
  BalancingStage* first = rig.Load(901);
  rig.Frames(1);
  const Vec3 framed = StageRig::Camera()->Node().Position();
  EXPECT_GT(framed.z, 1.5f) << "in front of the stage plane, past the scene's own set";
  EXPECT_LT(framed.z, kStageZ);
  BalancingStage* second = rig.Load(900);  // Next: the new stage is made in the frame the old one goes
  rig.Scene().Destroy(&first->GetObject());
  rig.Frames(1);
  EXPECT_NEAR((StageRig::Camera()->Node().Position() - framed).Length(), 0, 1e-4f);
  rig.Destroy(second);
  ExpectSceneFraming();
  EXPECT_TRUE(rig.log.Errors().empty());
}

// A stage's sky tint holds while it lives, a stage without one shows the scene's sky, and
// the scene gets its own back when the stages go.
TEST(StageFraming, AStageTintsTheSkyWhileItLivesAndTheSceneGetsItsSkyBack) {
  StageContent content;
  nlohmann::json stage = nlohmann::json::parse(std::ifstream(content.Root() / "Stage/Stage_900.json"));
  stage["name"] = "Stage_953";
  stage["components"][1]["_skyColor"] = "#A39BD0";
  content.Write("Stage/Stage_953.json", stage.dump());
  stage["name"] = "Stage_954";
  stage["components"][1].erase("_skyColor");
  content.Write("Stage/Stage_954.json", stage.dump());
  StageRig rig(content.Root());
  platform::Camera* camera = StageRig::Camera();
  const platform::Color sceneSky = platform::Color::FromRgb(0x86aedb);
  camera->SkyColor = sceneSky;
  BalancingStage* tinted = rig.Load(953);
  ASSERT_NE(tinted, nullptr);
  rig.Frames(1);
  EXPECT_EQ(camera->SkyColor, platform::Color::FromRgb(0xa39bd0));
  BalancingStage* plain = rig.Load(954);  // Next: made in the frame the tinted one goes
  rig.Scene().Destroy(&tinted->GetObject());
  rig.Frames(1);
  EXPECT_EQ(camera->SkyColor, sceneSky) << "a stage without a tint shows the scene's sky";
  rig.Destroy(plain);
  EXPECT_EQ(camera->SkyColor, sceneSky);
  ExpectSceneFraming();
  EXPECT_TRUE(rig.log.Errors().empty());
}

// Each scene keeps its own framings: a stage that comes to life in another scene frames
// that scene's camera, and leaves this one's where its own stage put it.
TEST(StageFraming, EachSceneFramesItsOwnCamera) {
  StageRig rig;
  BalancingStage* here = rig.Load(901);
  ASSERT_NE(here, nullptr);
  rig.Frames(1);
  const Vec3 framedHere = StageRig::Camera()->Node().Position();

  platform::Scene other(rig.engine, "Other");
  platform::Template cameraTemplate(nlohmann::json::parse(R"({"name": "Main Camera", "position": [0, 0, -20],
      "components": [{"type": "Camera", "FieldOfView": 40}]})"),
                                    "other.json");
  platform::Camera* otherCamera = platform::Instantiate(cameraTemplate, other)->GetComponent<platform::Camera>();
  ASSERT_NE(otherCamera, nullptr);
  auto stageTemplate = platform::Resources::Load<platform::Template>("Stage/Stage_900");
  ASSERT_NE(stageTemplate, nullptr);
  platform::SceneObject* there = platform::Instantiate(*stageTemplate, other);
  ASSERT_NE(there, nullptr);
  EXPECT_NEAR((StageRig::Camera()->Node().Position() - framedHere).Length(), 0, 1e-4f)
      << "this scene's camera stays on its own stage";
  EXPECT_GT(otherCamera->Node().Position().z, 1.5f) << "the other scene's camera frames the other stage";
  EXPECT_FLOAT_EQ(otherCamera->FieldOfView, kSceneFieldOfView);

  other.Destroy(there);
  other.FlushDestroyed();
  EXPECT_NEAR((otherCamera->Node().Position() - Vec3(0, 0, -20)).Length(), 0, 1e-4f);
  EXPECT_FLOAT_EQ(otherCamera->FieldOfView, 40);
  EXPECT_NEAR((StageRig::Camera()->Node().Position() - framedHere).Length(), 0, 1e-4f);
  rig.Destroy(here);
  ExpectSceneFraming();
}

TEST(StageFraming, AFramingWithoutARegionSaysSoAndLeavesTheCamera) {
  StageContent content;
  nlohmann::json stage = nlohmann::json::parse(std::ifstream(content.Root() / "Stage/Stage_900.json"));
  stage["name"] = "Stage_952";
  stage["components"][1]["_frameSize"] = {0, 12};
  content.Write("Stage/Stage_952.json", stage.dump());
  StageRig rig(content.Root());
  BalancingStage* bad = rig.Load(952);
  ASSERT_NE(bad, nullptr);
  rig.Frames(1);
  ExpectSceneFraming();
  EXPECT_EQ(rig.log.Errors(),
            std::vector<std::string>{"[BalancingStageFraming.OnEnable] Stage_952: _frameSize must be positive and "
                                     "_fieldOfView between 1 and 179 degrees; the camera stays where it is"});
}

}  // namespace
