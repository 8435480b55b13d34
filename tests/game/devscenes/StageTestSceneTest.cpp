// The stage test scene as authored: it plays the stage its id names (set as --stage does,
// before the first frame), opens its button only once the appearance show is over, and the
// button, tapped through the input path, breaks every object apart. A missing stage is one
// error line and a button that stays closed.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devscenes/StageTestSceneMain.h"
#include "platform/app/FrameServices.h"
#include "platform/input/TouchScript.h"
#include "platform/ui/UiRect.h"
#include "tests/game/GameTestSupport.h"
#include "tests/game/stage/StageTestSupport.h"

using gametest::LogRecorder;

namespace {

class StageTestSceneTest : public ::testing::Test {
 protected:
  // Opens the scene on `id`, as main does for --stage.
  void Open(int id) {
    int index = game.catalog.IndexOf("Scenes/StageTest");
    ASSERT_GE(index, 0) << "the stage test scene is listed in scenes.json";
    ASSERT_TRUE(game.engine.LoadSceneNow(index));
    main = game.Scene().FindComponent<StageTestSceneMain>();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->TestStageId(), 900) << "the authored id";
    main->SetTestStageId(id);
    button = main->BTN_TryCheck.Get();
    ASSERT_NE(button, nullptr);
  }

  gametest::GameEngine game;
  platform::FrameServices services{game.engine};
  StageTestSceneMain* main = nullptr;
  platform::UiButton* button = nullptr;
};

TEST_F(StageTestSceneTest, TheButtonOpensAfterTheAppearanceShowAndBreaksEveryObjectApart) {
  LogRecorder log;
  Open(901);
  game.Frames(1);
  BalancingStage* stage = main->Stage();
  ASSERT_NE(stage, nullptr);
  EXPECT_EQ(stage->Id(), 901);
  EXPECT_TRUE(button->GetObject().ActiveSelf());
  // The show tests its count once a frame, so the button opens in the frame after the last
  // object settles, and not before.
  int frames = 0, settledAt = -1;
  while (!button->Interactable() && frames < 900) {
    bool allSettled = true;
    for (const auto& o : stage->BalancingObjects()) allSettled = allSettled && o->PhysicState() == EBObjPhysicState::Ingame;
    if (allSettled && settledAt < 0) settledAt = frames;
    game.Frames(1);
    ++frames;
  }
  ASSERT_TRUE(button->Interactable()) << "the appearance show never ended";
  ASSERT_GE(settledAt, 10);
  EXPECT_LE(frames - settledAt, 1);
  for (const auto& o : stage->BalancingObjects()) EXPECT_EQ(o->PhysicState(), EBObjPhysicState::Ingame);

  game.Frames(2);  // laid out
  services.Script().Tap(button->GetComponent<platform::UiRect>()->OnScreen().Center());
  for (int i = 0; i < 4; ++i) game.Frames(1);
  for (const auto& o : stage->BalancingObjects()) EXPECT_EQ(o->PhysicState(), EBObjPhysicState::FailFinish);
  for (const auto& wall : stage->Walls()) EXPECT_FALSE(wall->ActiveSelf());
  EXPECT_EQ(log.Errors(), std::vector<std::string>{});
}

TEST_F(StageTestSceneTest, AStageThatIsNotThereIsOneErrorLineAndTheButtonStaysClosed) {
  LogRecorder log;
  Open(77);
  game.Frames(30);
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"[StageTestSceneMain.Start] 스테이지를 불러오지 못했습니다. stage id: 77"})
      << "Stage/Stage_077 was asked for";
  EXPECT_EQ(main->Stage(), nullptr);
  EXPECT_FALSE(button->Interactable());
}

}  // namespace
