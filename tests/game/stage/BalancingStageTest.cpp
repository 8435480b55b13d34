// The balancing stage's side of play, on the shipped test stages: the template
// conventions, InitForIngame, the HUD pool kept under the HUD root from stage to stage,
// one turn handle at a time, the immediate finishes, and the finish decision with its
// score bands and a roll drawn from the seeded random source.
#include <cmath>

#include "objects/BalancingFractureRigidModel.h"
#include "platform/physics/FractureRigid.h"
#include "stage/BalancingStageFraming.h"
#include "tests/game/stage/StageTestSupport.h"

using namespace stagetest;

namespace {

int HudsUnder(platform::SceneObject* root) {
  std::vector<BObjHUD*> found;
  root->GetComponentsInChildren<BObjHUD>(found, true);
  return static_cast<int>(found.size());
}

// The score of a fresh stage scored where its template stands, before play moves it.
float Scored(StageRig& rig, int id) {
  BalancingStage* stage = rig.Load(id);
  if (!stage) return -1;
  BalancingScoreCalculator calculator;
  std::vector<platform::Ref<BalancingObject>> objects = stage->BalancingObjects();
  std::vector<BalancingStageAnswer> answers = stage->Answers();
  calculator.Init(&objects, &answers);
  float score = calculator.GetScoreNormal();
  rig.Destroy(stage);
  return score;
}

TEST(BalancingStageContent, TheTestStagesFollowTheStageConventions) {
  const struct {
    int id;
    size_t objects;
  } stages[] = {{900, 1}, {901, 3}};
  for (const auto& s : stages) {
    SCOPED_TRACE(s.id);
    StageRig rig;
    BalancingStage* stage = rig.Load(s.id);
    ASSERT_NE(stage, nullptr);
    rig.Frames(1);
    EXPECT_TRUE(rig.log.Errors().empty()) << rig.log.Errors()[0];
    EXPECT_EQ(stage->Id(), s.id);
    ASSERT_NE(stage->AnswerIcon(), nullptr) << "rendered by the content tool: poise --bake-stage";
    EXPECT_EQ(platform::Resources::PathOf(stage->AnswerIcon().get()), fmt::format("Stage/Answers/Stage_{}", s.id));
    ASSERT_EQ(stage->BalancingObjects().size(), s.objects);
    EXPECT_GE(stage->StartPoints().size(), s.objects);
    EXPECT_EQ(stage->Walls().size(), 2u);
    ASSERT_NE(stage->SuccessGoal(), nullptr);
    ASSERT_NE(stage->DefeatBoard(), nullptr);
    ASSERT_NE(stage->VariableGravitySource(), nullptr);
    for (const auto& o : stage->BalancingObjects()) EXPECT_FLOAT_EQ(o->MainModelPosition().z, kStageZ);
    // Its own picking plane at its objects' depth, and its own framing.
    platform::SceneNode* plane = stage->Node().Find("PickingPlane");
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->Object().Layer(), platform::Layers::kPickingPlane);
    EXPECT_FLOAT_EQ(plane->Position().z, kStageZ);
    auto* framing = stage->GetComponent<BalancingStageFraming>();
    ASSERT_NE(framing, nullptr);
    EXPECT_TRUE(framing->IsValid());
    // As the template holds them (the answer pose), the objects score full marks; play
    // starts them from their start points, upright.
    EXPECT_NEAR(Scored(rig, s.id), 1, 1e-3f);
    rig.Prepare(stage);
    for (size_t i = 0; i < stage->BalancingObjects().size(); ++i) {
      BalancingObject* o = stage->BalancingObjects()[i].Get();
      EXPECT_EQ(o->MainModelPosition(), stage->StartPoints()[i]->Node().Position());
      EXPECT_NEAR(std::fmod(o->MainModelRotationZ() + 180, 360) - 180, 0, 1e-3f);
    }
    // Arranged exactly as the answers say, the stage scores full marks: the measured link
    // directions and lengths agree with the answer positions.
    for (const BalancingStageAnswer& a : stage->Answers()) {
      a.Balancingobject->SetMainModelPosition(a.AnswerPosition);
      a.Balancingobject->SetMainModelRotationZ(a.AnswerRotationZ);
    }
    EXPECT_NEAR(stage->CurrentScore(), 1, 1e-3f);
  }
  // 901: two objects share an id, and an answer links one to another.
  StageRig rig;
  BalancingStage* stage = rig.Load(901);
  ASSERT_NE(stage, nullptr);
  EXPECT_EQ(stage->BalancingObjects()[0]->Id(), stage->BalancingObjects()[1]->Id());
  int linked = 0;
  for (const BalancingStageAnswer& a : stage->Answers()) linked += a.LinkedBalancingObjectId >= 0 ? 1 : 0;
  EXPECT_EQ(linked, 1);
}

TEST(BalancingStagePlay, InitForIngameShowsTheWallsPlacesTheObjectsAndPrimesTheScore) {
  StageRig rig;
  BalancingStage* stage = rig.Load(901);
  ASSERT_NE(stage, nullptr);
  rig.Frames(1);
  EXPECT_FLOAT_EQ(stage->CurrentScore(), 0) << "not primed yet";
  for (const auto& wall : stage->Walls()) wall->SetActive(false);
  for (const auto& o : stage->BalancingObjects()) o->SetMainModelPosition({0, 0, kStageZ});
  rig.Prepare(stage);
  for (const auto& wall : stage->Walls()) EXPECT_TRUE(StageRig::Shows(wall.Get()));
  for (size_t i = 0; i < stage->BalancingObjects().size(); ++i)
    EXPECT_EQ(stage->BalancingObjects()[i]->MainModelPosition(), stage->StartPoints()[i]->Node().Position());
  EXPECT_GT(stage->CurrentScore(), 0);
  ASSERT_EQ(stage->HUDs().size(), 3u);
  for (const auto& hud : stage->HUDs()) EXPECT_FALSE(StageRig::Shows(&hud->GetObject())) << "hidden until the show ends";
  EXPECT_EQ(HudsUnder(rig.hudRoot), 3);
  EXPECT_TRUE(rig.log.Errors().empty());
}

TEST(BalancingStagePlay, TheHudPoolIsKeptUnderTheRootFromStageToStage) {
  StageRig rig;
  const struct {
    const char* name;
    int stage;
    int pool;   // HUDs under the root afterwards
    int shown;  // of them bound and shown after the appearance show
  } rounds[] = {{"first stage", 900, 1, 1}, {"more objects", 901, 3, 3}, {"as many", 901, 3, 3},
                {"fewer", 900, 3, 1}};
  std::vector<BObjHUD*> seen;
  for (const auto& r : rounds) {
    SCOPED_TRACE(r.name);
    BalancingStage* stage = rig.Ready(r.stage);
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(HudsUnder(rig.hudRoot), r.pool);
    EXPECT_EQ(static_cast<int>(stage->HUDs().size()), r.pool);
    int shown = 0;
    for (const auto& hud : stage->HUDs()) shown += StageRig::Shows(&hud->GetObject()) ? 1 : 0;
    EXPECT_EQ(shown, r.shown);
    // Earlier HUDs are reused, not made again.
    for (size_t i = 0; i < seen.size() && i < stage->HUDs().size(); ++i) EXPECT_EQ(stage->HUDs()[i].Get(), seen[i]);
    seen.clear();
    for (const auto& hud : stage->HUDs()) seen.push_back(hud.Get());
    stage->ShowFinish(nullptr);
    for (const auto& hud : stage->HUDs()) {
      EXPECT_FALSE(StageRig::Shows(&hud->GetObject()));
      EXPECT_EQ(hud->GetBalancingObject(), nullptr) << "released";
    }
    rig.Destroy(stage);
  }
  EXPECT_TRUE(rig.log.Errors().empty());
}

TEST(BalancingStagePlay, OneTurnHandleAtATimeTheLastTouched) {
  StageRig rig;
  BalancingStage* stage = rig.Ready(901);
  ASSERT_NE(stage, nullptr);
  BObjHUD* a = StageRig::Hud(stage, 0);
  BObjHUD* b = StageRig::Hud(stage, 1);
  auto turnShown = [](BObjHUD* h) {
    bool handle = StageRig::Shows(&h->RotationZ()->GetObject());
    EXPECT_EQ(handle, StageRig::Shows(h->Line())) << "the line goes with its handle";
    return handle;
  };
  const struct {
    const char* step;
    BObjHUD* tap;
    bool aShown, bShown;
  } steps[] = {{"A", a, true, false}, {"then B", b, false, true}, {"then B again", b, false, true}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    rig.TapCentre(s.tap);
    EXPECT_EQ(stage->LastTouchedHud(), s.tap);
    EXPECT_EQ(turnShown(a), s.aShown);
    EXPECT_EQ(turnShown(b), s.bShown);
    EXPECT_FALSE(turnShown(StageRig::Hud(stage, 2)));
  }
}

TEST(BalancingStagePlay, WithoutAHudTemplateOrRootTheStageSaysSoAndPlaysOn) {
  StageRig rig;
  BalancingStage* stage = rig.Load(901);
  rig.Frames(1);
  stage->InitForIngame(nullptr, &rig.hudRoot->Node());
  EXPECT_EQ(rig.log.Count("[BalancingState.CreateHUDs] hud 생성에 실패했습니다."), 1);
  EXPECT_TRUE(stage->HUDs().empty());
  bool done = false;
  stage->ShowAppearanceDirecting([&] { done = true; });
  EXPECT_TRUE(rig.FramesUntil([&] { return done; }));
  EXPECT_GT(stage->CurrentScore(), 0) << "the objects are still scored";

  rig.log.Clear();
  stage->InitForIngame(rig.hudTemplate, nullptr);
  EXPECT_EQ(rig.log.Errors(),
            std::vector<std::string>{"[BalancingStage.CreateHUDs] stage 901: no HUD root to put the HUDs under"});
}

TEST(BalancingStagePlay, TheImmediateFinishesHideEverythingAndSetTheObjects) {
  const struct {
    const char* name;
    int finish;  // 0: TryCheckAnswer, 1: Finish(true), 2: Finish(false)
    EBObjPhysicState state;
  } cases[] = {{"TryCheckAnswer", 0, EBObjPhysicState::FailFinish},
               {"Finish(true)", 1, EBObjPhysicState::Success},
               {"Finish(false)", 2, EBObjPhysicState::FailFinish}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StageRig rig;
    BalancingStage* stage = rig.Ready(901);
    ASSERT_NE(stage, nullptr);
    if (c.finish == 0) stage->TryCheckAnswer();
    else stage->Finish(c.finish == 1);
    for (const auto& wall : stage->Walls()) EXPECT_FALSE(StageRig::Shows(wall.Get()));
    EXPECT_FALSE(StageRig::Shows(stage->VariableGravitySource()));
    for (const auto& hud : stage->HUDs()) {
      EXPECT_FALSE(StageRig::Shows(&hud->GetObject()));
      EXPECT_EQ(hud->GetBalancingObject(), nullptr);
    }
    for (const auto& o : stage->BalancingObjects()) {
      EXPECT_EQ(o->PhysicState(), c.state);
      // Broken apart: the fracture model stands in for the main model.
      bool broken = o->FractureRigidModels()[0]->GetObject().ActiveSelf();
      EXPECT_EQ(broken, c.state == EBObjPhysicState::FailFinish);
      EXPECT_EQ(o->MainBasicModel()->ActiveSelf(), !broken);
    }
    if (c.finish == 0) {
      stage->TryCheckAnswer();  // pressed again: nothing more happens
      rig.Frames(30);
      auto* rigid = stage->BalancingObjects()[0]->FractureRigidModels()[0]->GetComponent<platform::FractureRigid>();
      ASSERT_NE(rigid, nullptr);
      EXPECT_TRUE(rigid->IsBroken());
      EXPECT_GT(rigid->Fragments().size(), 1u);
    }
  }
}

// The finish decision: the first band whose threshold the score reaches decides by the
// roll, drawn from the seeded source on every finish; below band 1 nothing succeeds. The
// bands are set to the exact score and the success chances to the exact roll.
TEST(BalancingStageFinish, TheScoreBandAndTheRollDecideAndAreLogged) {
  constexpr uint32_t kSeed = 77;
  platform::Random::Seed(kSeed);
  const float roll = platform::Random::Value();
  const float below = std::nextafter(roll, 0.0f);
  const struct {
    const char* name;
    float turn;                     // the box's Z angle; its answer is 45
    std::function<nlohmann::json(float score)> bands;  // PuzzleSettings fields
    bool success;
  } cases[] = {
      // The lower bands would say the opposite: only the first match may decide.
      {"score exactly at band 3, roll exactly at its chance", 45,
       [&](float s) {
         return nlohmann::json{{"_star3Percent", s}, {"_star3SuccessPercent", roll}, {"_star2SuccessPercent", 0},
                               {"_star1SuccessPercent", 0}};
       },
       true},
      {"band 3, roll just above its chance", 45,
       [&](float s) {
         return nlohmann::json{{"_star3Percent", s}, {"_star3SuccessPercent", below}, {"_star2SuccessPercent", 1},
                               {"_star1SuccessPercent", 1}};
       },
       false},
      {"band 3 with the shipped chance of 1 always succeeds", 45, [](float) { return nlohmann::json::object(); },
       true},
      {"score exactly at band 2, roll exactly at its chance", 50,
       [&](float s) {
         return nlohmann::json{{"_star3Percent", std::nextafter(s, 2.0f)}, {"_star2Percent", s},
                               {"_star2SuccessPercent", roll}, {"_star1SuccessPercent", 0}};
       },
       true},
      {"score exactly at band 1, roll exactly at its chance", 80,
       [&](float s) {
         return nlohmann::json{{"_star3Percent", 1}, {"_star2Percent", std::nextafter(s, 2.0f)}, {"_star1Percent", s},
                               {"_star1SuccessPercent", roll}};
       },
       true},
      {"score just below band 1 fails whatever the roll", 80,
       [&](float s) {
         return nlohmann::json{{"_star3Percent", 1}, {"_star2Percent", 1}, {"_star1Percent", std::nextafter(s, 2.0f)},
                               {"_star1SuccessPercent", 1}, {"_star2SuccessPercent", 1}};
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StageContent content;
    StageRig rig(content.Root());
    BalancingStage* stage = rig.Ready(900);
    ASSERT_NE(stage, nullptr);
    BalancingObject* box = stage->BalancingObjects()[0].Get();
    box->SetMainModelRotationZ(c.turn);
    const float score = stage->CurrentScore();
    content.Set("Settings/PuzzleSettings", c.bands(score));
    rig.log.Clear();
    platform::Random::Seed(kSeed);
    stage->ShowFinish(nullptr);
    EXPECT_EQ(rig.log.Infos(), std::vector<std::string>{fmt::format(
                                   "[BalancingStage.ShowFinish] stageId: 900,  score: {},  random: {},  success: {}",
                                   score, roll, c.success ? "True" : "False")});
    // The show that started: straight down in Success, or the defeat show's Fail_Shake.
    EXPECT_EQ(box->PhysicState(), c.success ? EBObjPhysicState::Success : EBObjPhysicState::Fail_Shake);
    EXPECT_TRUE(rig.log.Errors().empty()) << rig.log.Errors()[0];
  }
}

}  // namespace
