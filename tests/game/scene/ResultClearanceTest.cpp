// The result placed over every shipped stage at phone, tablet and desktop window shapes:
// with the stage's pieces standing as its answer arranges them (where a success leaves
// them), neither the score panel nor the verdict nor Next covers any drawn part of the
// arrangement (the jointed arm's tip, the post the pieces are built on), and they stay on
// the screen, below the top bar and apart from each other.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/app/FrameServices.h"
#include "platform/core/Screen.h"
#include "platform/ui/UiRect.h"
#include "scene/IngameSceneMain.h"
#include "scene/ResultPlacement.h"
#include "scene/UserDataManager.h"
#include "stage/BalancingStage.h"
#include "stage/StageSettings.h"
#include "tests/game/GameTestSupport.h"
#include "util/ObjectUtil.h"

using namespace gametest;

namespace {

struct Shape {
  int width, height;
};

bool Apart(const platform::ScreenRect& a, const platform::ScreenRect& b) {
  return a.max.x <= b.min.x || b.max.x <= a.min.x || a.max.y <= b.min.y || b.max.y <= a.min.y;
}

std::string Text(const platform::ScreenRect& r) {
  return fmt::format("({:.0f}, {:.0f})-({:.0f}, {:.0f})", r.min.x, r.min.y, r.max.x, r.max.y);
}

class ResultClearanceTest : public ::testing::Test {
 protected:
  platform::ScreenRect RectOf(const char* path) {
    platform::SceneObject* o = game.Scene().Find(path);
    return o && o->GetComponent<platform::UiRect>() ? o->GetComponent<platform::UiRect>()->OnScreen()
                                                   : platform::ScreenRect{};
  }

  GameEngine game;
  platform::FrameServices services{game.engine};  // lays the UI out every frame
};

TEST_F(ResultClearanceTest, NoPartOfAShippedArrangementIsCoveredAtAnyWindowShape) {
  ASSERT_TRUE(game.engine.LoadSceneNow(1));
  game.Frames(4);
  auto* screen = game.Scene().FindComponent<IngameSceneMain>()->IngameSceneUI()->IngameUI();
  ASSERT_NE(screen, nullptr);
  game.Scene().Find("UI/Lobby")->SetActive(false);
  screen->GetObject().SetActive(true);
  screen->Init({}, {}, {}, {});
  screen->VisibleAnswer(true);
  screen->VisibleGauge(true);
  auto settings = StageSettings::Get();
  ASSERT_NE(settings, nullptr);
  ASSERT_GE(settings->StageIds().size(), 30u) << "the shipped list";

  // Upright phones (the narrowest, the reference, a tall one), a tablet, and landscape
  // windows: a laptop's, a desktop's and a short wide one.
  const Shape shapes[] = {{360, 640}, {720, 1280}, {1080, 2340}, {768, 1024}, {1280, 720}, {1920, 1080}, {900, 600}};
  int placed = 0, apartParts = 0;
  for (int id : settings->StageIds()) {
    BalancingStage* stage =
        Quarvendo::Util::ObjectUtil::LoadAndInstantiate<BalancingStage>(StageSettings::StagePath(id), nullptr);
    ASSERT_NE(stage, nullptr) << id;
    // Not prepared for play: the pieces stay where the template arranges them, as the answer.
    for (const auto& wall : stage->Walls())
      if (wall) wall->SetActive(false);
    for (const Shape& shape : shapes) {
      SCOPED_TRACE(fmt::format("stage {} at {}x{}", id, shape.width, shape.height));
      game.engine.GetScreen().SetSize(shape.width, shape.height);
      game.Frames(1);  // the framing follows the screen, and the layout with it
      const std::optional<platform::ScreenRect> arrangement = ResultPlacement::ScreenBoundsOf(stage->ArrangementParts());
      ASSERT_TRUE(arrangement.has_value());
      // The post alone: the pieces' bounds must take it in.
      const std::optional<platform::ScreenRect> post = ResultPlacement::ScreenBoundsOf({&stage->SuccessGoal()->GetObject()});
      ASSERT_TRUE(post.has_value());
      EXPECT_LE(arrangement->min.y, post->min.y);

      screen->ShowResultScore(RecordedResult{.score = 0.93f, .stars = 3, .newBest = true});
      for (bool success : {true, false}) {
        const char* label = success ? "UI/Ingame/TXT_Success" : "UI/Ingame/TXT_Defeat";
        const char* offer = success ? "UI/Ingame/BTN_Next" : "UI/Ingame/BTN_Retry";
        screen->ShowResultUI(success);
        screen->PlaceResult(arrangement);
        game.Frames(1);
        const platform::ScreenRect panel = RectOf("UI/Ingame/OBJ_ResultScore"), verdict = RectOf(label);
        screen->HideResultUI();
        success ? screen->VisibleNextButton(true) : screen->VisibleRetryButton(true);
        game.Frames(1);
        const platform::ScreenRect next = RectOf(offer);
        screen->VisibleNextButton(false);
        screen->VisibleRetryButton(false);
        const platform::ScreenRect answer = RectOf("UI/Ingame/OBJ_Answer");
        const float w = static_cast<float>(shape.width), h = static_cast<float>(shape.height);
        for (const auto& [name, r] : {std::pair{"the score panel", panel}, {"the verdict", verdict}, {"the offer", next}}) {
          EXPECT_TRUE(Apart(r, *arrangement)) << name << " " << Text(r) << " covers the arrangement " << Text(*arrangement);
          EXPECT_TRUE(r.min.x >= 0 && r.min.y >= 0 && r.max.x <= w && r.max.y <= h) << name << " leaves the screen " << Text(r);
          EXPECT_TRUE(Apart(r, answer)) << name << " " << Text(r) << " covers the answer panel " << Text(answer);
        }
        EXPECT_TRUE(Apart(panel, verdict)) << Text(panel) << " " << Text(verdict);
        EXPECT_TRUE(Apart(panel, next)) << Text(panel) << " " << Text(next);
        ++placed;
        const bool together = std::abs(panel.Center().x - verdict.Center().x) < 1 && panel.min.y >= verdict.max.y &&
                              panel.min.y - verdict.max.y < 0.05f * h;
        apartParts += !together;
      }
      screen->HideResultScore();
    }
    stage->GetScene().Destroy(&stage->GetObject());
    game.Frames(1);
  }
  // How often the panel and the verdict could not stand together (printed for the notes).
  std::printf("result placed %d times, the panel apart from the verdict %d times\n", placed, apartParts);
}

}  // namespace
