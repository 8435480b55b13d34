// The stage's shows with real physics, the stages arranged by scripted touches: the
// appearance show waits for every object before it binds the HUDs (at once without
// objects); the success show ends in success when every object lands and rocks, and in
// defeat, everything broken apart, as soon as one touches the defeat board; the defeat
// show always ends in defeat; a show whose objects do not report ends after the stage
// settings' time limit as its other end condition would. Every done callback runs once.
#include "objects/BalancingFractureRigidModel.h"
#include "platform/physics/FractureRigid.h"
#include "tests/game/stage/StageTestSupport.h"

using namespace stagetest;

namespace {

// Counts a finish show's done calls and keeps the last outcome.
struct Outcome {
  int calls = 0;
  bool success = false;
  BalancingStage::FinishDone Callback() {
    return [this](bool ok) {
      ++calls;
      success = ok;
    };
  }
};

class StageDirectingTest : public ::testing::Test {
 protected:
  // Drags an object by its HUD's centre so that its main model ends at `world`.
  void DragTo(BObjHUD* hud, Vec3 world) {
    Vec2 from = StageRig::CentreOf(hud->Center());
    Vec2 to = StageRig::ScreenOf(world);
    rig().Script().Down(0, from).Wait(2).MoveTo(0, (from + to) * 0.5f).Wait(2).MoveTo(0, to).Wait(2).Up(0);
    rig().Play();
  }
  // Turns an object by its HUD's turn handle to `degrees` (counter-clockwise from screen up).
  void TurnTo(BObjHUD* hud, float degrees) {
    rig().TapCentre(hud);
    Vec2 origin = hud->SelfRtf()->OnScreen().Center();
    float t = degrees * platform::kDeg2Rad;
    Vec2 to = origin + Vec2(-std::sin(t), std::cos(t)) * 180;
    rig().Script().Down(0, StageRig::CentreOf(hud->RotationZ())).Wait(1).MoveTo(0, to).Wait(1).Up(0);
    rig().Play();
  }
  // Arranges the objects of a stage at their answers (lifted by `lift`) by touch: each
  // answer's object is lifted clear of the others and turned first, then put in place in
  // answer order.
  void ArrangeAtAnswers(BalancingStage* stage, float lift) {
    auto hudOf = [stage](const BalancingObject* o) -> BObjHUD* {
      for (const auto& h : stage->HUDs())
        if (h->GetBalancingObject() == o) return h.Get();
      return nullptr;
    };
    float x = -3;
    for (const BalancingStageAnswer& a : stage->Answers()) {
      DragTo(hudOf(a.Balancingobject.Get()), {x, 7, kStageZ});
      TurnTo(hudOf(a.Balancingobject.Get()), a.AnswerRotationZ);
      x += 3;
    }
    for (const BalancingStageAnswer& a : stage->Answers())
      DragTo(hudOf(a.Balancingobject.Get()), a.AnswerPosition + Vec3(0, lift, 0));
    for (const BalancingStageAnswer& a : stage->Answers()) {
      const Vec3 p = a.Balancingobject->MainModelPosition(), want = a.AnswerPosition + Vec3(0, lift, 0);
      EXPECT_NEAR(p.x, want.x, 0.02f);
      EXPECT_NEAR(p.y, want.y, 0.02f);
      EXPECT_FLOAT_EQ(p.z, want.z);
    }
  }
  static bool AllIn(BalancingStage* stage, EBObjPhysicState state) {
    for (const auto& o : stage->BalancingObjects())
      if (o->PhysicState() != state) return false;
    return true;
  }
  static int BrokenRigids(BalancingStage* stage) {
    int n = 0;
    for (const auto& o : stage->BalancingObjects())
      for (const auto& f : o->FractureRigidModels())
        if (auto* r = f->GetComponent<platform::FractureRigid>(); r && r->IsBroken() && r->Fragments().size() > 1) ++n;
    return n;
  }
  StageRig& rig() {
    if (!_rig) _rig = std::make_unique<StageRig>(content.Root());
    return *_rig;
  }
  void ResetRig() { _rig.reset(); }

  StageContent content;

 private:
  std::unique_ptr<StageRig> _rig;
};

TEST_F(StageDirectingTest, AStageWithoutObjectsEndsItsAppearanceInsideTheCall) {
  content.Write("Stage/Stage_950.json", R"({"name": "Stage_950", "components": [{"type": "BalancingStage", "_id": 950}]})");
  BalancingStage* stage = rig().Load(950);
  ASSERT_NE(stage, nullptr);
  rig().Frames(1);
  rig().Prepare(stage);
  int done = 0;
  stage->ShowAppearanceDirecting([&] { ++done; });
  EXPECT_EQ(done, 1) << "no frame waited";
  rig().Frames(3);
  EXPECT_EQ(done, 1);
  EXPECT_FLOAT_EQ(stage->CurrentScore(), 0);
}

TEST_F(StageDirectingTest, TheAppearanceShowWaitsForEveryObjectThenBindsTheHuds) {
  BalancingStage* stage = rig().Load(901);
  ASSERT_NE(stage, nullptr);
  rig().Frames(1);
  rig().Prepare(stage);
  int done = 0, frames = 0;
  stage->ShowAppearanceDirecting([&] {
    ++done;
    EXPECT_TRUE(AllIn(stage, EBObjPhysicState::Ingame)) << "every object reported before the HUDs came";
  });
  while (done == 0 && frames < 900) {
    for (const auto& hud : stage->HUDs()) ASSERT_FALSE(StageRig::Shows(&hud->GetObject()));
    rig().Frames(1);
    ++frames;
  }
  ASSERT_EQ(done, 1);
  EXPECT_GT(frames, 60) << "the objects dropped and settled: more than a second";
  for (size_t i = 0; i < 3; ++i) {
    BObjHUD* hud = StageRig::Hud(stage, i);
    EXPECT_TRUE(StageRig::Shows(&hud->GetObject()));
    EXPECT_EQ(hud->GetBalancingObject(), stage->BalancingObjects()[i].Get());
    float y = stage->BalancingObjects()[i]->MainModelPosition().y;
    EXPECT_TRUE(y > 2.5f && y < 5) << "settled in the air above the goal: " << y;
  }
  // Held where they settled.
  Vec3 at = stage->BalancingObjects()[2]->MainModelPosition();
  rig().Frames(60);
  EXPECT_NEAR((stage->BalancingObjects()[2]->MainModelPosition() - at).Length(), 0, 0.01f);
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(rig().log.Errors().empty());
}

TEST_F(StageDirectingTest, ArrangedByTouchAndFinishedTheSuccessShowEndsInSuccess) {
  const struct {
    const char* name;
    float lift;
  } cases[] = {{"held above their places, everything falls and lands", 0.2f},
               {"at their places, the boxes already rest on the plank", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRig();
    BalancingStage* stage = rig().Ready(901);
    ASSERT_NE(stage, nullptr);
    ArrangeAtAnswers(stage, c.lift);
    ASSERT_GE(stage->CurrentScore(), 0.9f) << "band 3, whose shipped chance is 1";
    Outcome outcome;
    stage->ShowFinish(outcome.Callback());
    EXPECT_TRUE(AllIn(stage, EBObjPhysicState::Success));
    ASSERT_TRUE(rig().FramesUntil([&] { return outcome.calls > 0; }));
    EXPECT_TRUE(outcome.success);
    rig().Frames(60);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(AllIn(stage, EBObjPhysicState::Success)) << "the objects keep their states";
    EXPECT_EQ(BrokenRigids(stage), 0);
    // Stacked as answered: the plank on the goal, the boxes on the plank.
    for (size_t i = 0; i < 3; ++i)
      EXPECT_NEAR(stage->BalancingObjects()[i]->MainModelPosition().y, stage->Answers()[i].AnswerPosition.y, 0.05f);
    EXPECT_EQ(rig().log.CountContaining("success: True"), 1);
    EXPECT_TRUE(rig().log.Errors().empty()) << rig().log.Errors()[0];
  }
}

TEST_F(StageDirectingTest, ASuccessShowEndsInDefeatOnceAnObjectTouchesTheDefeatBoard) {
  content.EveryFinishSucceeds();
  BalancingStage* stage = rig().Ready(901);
  ASSERT_NE(stage, nullptr);
  // The boxes settled left and right of the goal: they fall past it onto the board.
  Outcome outcome;
  stage->ShowFinish(outcome.Callback());
  ASSERT_TRUE(AllIn(stage, EBObjPhysicState::Success));
  ASSERT_TRUE(rig().FramesUntil([&] { return outcome.calls > 0; }));
  EXPECT_FALSE(outcome.success);
  EXPECT_TRUE(AllIn(stage, EBObjPhysicState::FailFinish)) << "everything breaks apart";
  rig().Frames(120);
  EXPECT_EQ(outcome.calls, 1);
  EXPECT_EQ(BrokenRigids(stage), 3) << "fragments of every object";
  EXPECT_TRUE(rig().AllNodesFinite());
}

TEST_F(StageDirectingTest, TheDefeatShowEndsInDefeatWhateverEndsIt) {
  content.NoFinishSucceeds();
  const struct {
    const char* name;
    bool arranged;  // on the goal (every object reports) or as they settled (the board is hit)
  } cases[] = {{"every object rocks, topples and reports", true}, {"the defeat board is touched", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRig();
    StageRig& rig = this->rig();
    BalancingStage* stage = rig.Ready(901);
    ASSERT_NE(stage, nullptr);
    if (c.arranged) ArrangeAtAnswers(stage, 0.2f);
    Outcome outcome;
    stage->ShowFinish(outcome.Callback());
    EXPECT_TRUE(AllIn(stage, EBObjPhysicState::Fail_Shake));
    ASSERT_TRUE(rig.FramesUntil([&] { return outcome.calls > 0; }));
    EXPECT_FALSE(outcome.success);
    rig.Frames(240);
    EXPECT_EQ(outcome.calls, 1);
    for (const auto& o : stage->BalancingObjects()) EXPECT_TRUE(o->FinishReported()) << o->GetObject().Name();
    EXPECT_EQ(BrokenRigids(stage), 3) << "each rocked, toppled and broke apart";
    EXPECT_TRUE(rig.log.Errors().empty()) << rig.log.Errors()[0];
  }
}

// A stage whose second object comes to rest on a ledge above the release height: it never
// settles, so it does not report at the appearance; and its main model has no basic model
// to hear where it lands, so it does not report in a finish show either.
nlohmann::json StuckStage(const StageContent& content) {
  nlohmann::json stage = content.ReadStage(900);
  stage["components"][0]["_balancingObjects"].push_back("stuck");
  stage["components"][0]["_startPoints"].push_back("startStuck");
  stage["children"].push_back({{"name", "Ledge"}, {"position", {-2.6, 8, kStageZ}},
                               {"components", {{{"type", "BoxCollider"}, {"Size", {2.4, 0.3, 2.4}}}}}});
  stage["children"].push_back({{"name", "StartStuck"}, {"id", "startStuck"}, {"position", {-2.6, 10, kStageZ}}});
  stage["children"].push_back(nlohmann::json::parse(R"({
      "name": "Stuck", "id": "stuck", "position": [-2.6, 10, 30],
      "components": [{"type": "BalancingObject", "_id": 1, "_mainBasicModel": "stuckMain"}],
      "children": [{"name": "Models", "children": [{"name": "Main", "id": "stuckMain", "components": [
        {"type": "PhysicsBody", "Mass": 2}, {"type": "BoxCollider", "Size": [1.6, 1.6, 1.2]},
        {"type": "MeshRenderer", "Shape": "Box", "Size": [1.6, 1.6, 1.2], "Color": "#E2574C"}]}]}]})"));
  return stage;
}

TEST_F(StageDirectingTest, AShowWhoseObjectsDoNotReportEndsAfterTheTimeLimit) {
  content.Set("Settings/StageSettings", {{"_showTimeLimitSeconds", 2}});
  content.WriteStage(951, StuckStage(content));
  // Finished, the stuck box cannot report in either finish show. The box on the goal lands
  // and reports within the limit in the success show; in the defeat show it is still
  // rocking when the limit comes, and reports after it.
  const struct {
    const char* name;
    void (StageContent::*finishes)();
    const char* error;
    bool boxReportedInTime;
    EBObjPhysicState after;  // of every object once the show is over
  } cases[] = {{"the success show breaks everything apart", &StageContent::EveryFinishSucceeds,
                "[BalancingStage.Co_ShowSuccessDirecting] stage 951: no report after 2 s from Stuck; the show ends "
                "in defeat",
                true, EBObjPhysicState::FailFinish},
               {"the defeat show changes no state", &StageContent::NoFinishSucceeds,
                "[BalancingStage.Co_ShowDefeatDirecting] stage 951: no report after 2 s from Box, Stuck; the show "
                "ends in defeat",
                false, EBObjPhysicState::Fail_Shake}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    (content.*c.finishes)();
    ResetRig();
    BalancingStage* stage = rig().Load(951);
    ASSERT_NE(stage, nullptr);
    rig().Frames(1);
    rig().Prepare(stage);
    int appeared = 0, frames = 0;
    stage->ShowAppearanceDirecting([&] { ++appeared; });
    while (appeared == 0 && frames < 600) {
      rig().Frames(1);
      ++frames;
    }
    ASSERT_EQ(appeared, 1);
    EXPECT_NEAR(frames / 60.0f, 2, 0.1f) << "ended by the limit";
    EXPECT_EQ(rig().log.Errors(), std::vector<std::string>{"[BalancingStage.Co_ShowAppearanceDirecting] stage 951: "
                                                           "no report after 2 s from Stuck; the handles are bound "
                                                           "without waiting for them"});
    for (size_t i = 0; i < 2; ++i) EXPECT_TRUE(StageRig::Shows(&StageRig::Hud(stage, i)->GetObject()));

    rig().log.Clear();
    rig().Frames(120);  // the first box done with its settle
    BalancingObject* box = stage->BalancingObjects()[0].Get();
    Outcome outcome;
    stage->ShowFinish(outcome.Callback());
    frames = 0;
    while (outcome.calls == 0 && frames < 600) {
      rig().Frames(1);
      ++frames;
    }
    ASSERT_EQ(outcome.calls, 1);
    EXPECT_FALSE(outcome.success) << "ended as a defeat";
    EXPECT_NEAR(frames / 60.0f, 2, 0.1f);
    EXPECT_EQ(box->FinishReported(), c.boxReportedInTime);
    EXPECT_TRUE(AllIn(stage, c.after));
    EXPECT_EQ(rig().log.Errors(), std::vector<std::string>{c.error});
    rig().Frames(120);
    EXPECT_TRUE(box->FinishReported());
    EXPECT_EQ(outcome.calls, 1) << "nothing after the end calls it again";
  }
}

}  // namespace
