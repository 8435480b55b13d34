// The authored screens laid out (as every frame does, with or without a renderer) on a
// phone, a tall phone and a landscape desktop window: every widget on screen, none over
// another that it must not cover, and the verdict of a stage clear of the board's middle.
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/app/FrameServices.h"
#include "platform/core/Screen.h"
#include "platform/ui/UiRect.h"
#include "scene/IngameSceneMain.h"
#include "tests/game/GameTestSupport.h"

using namespace gametest;

namespace {

struct ScreenSize {
  int width, height;
  const char* name;
};

void PrintTo(const ScreenSize& s, std::ostream* os) { *os << s.name << " " << s.width << "x" << s.height; }

class IngameLayoutTest : public ::testing::TestWithParam<ScreenSize> {
 protected:
  void SetUp() override { platform::Screen::SetSize(GetParam().width, GetParam().height); }
  void TearDown() override {
    platform::Screen::SetSize(platform::Screen::kHeadlessWidth, platform::Screen::kHeadlessHeight);
  }

  platform::ScreenRect RectOf(const std::string& path) {
    platform::SceneObject* o = game.Scene().Find(path);
    if (!o || !o->GetComponent<platform::UiRect>()) {
      ADD_FAILURE() << "no UI element " << path;
      return {};
    }
    return o->GetComponent<platform::UiRect>()->OnScreen();
  }
  // Each element inside the screen, and no two of them overlapping.
  void ExpectApartOnScreen(const std::vector<std::string>& paths) {
    const float w = static_cast<float>(GetParam().width), h = static_cast<float>(GetParam().height);
    std::vector<platform::ScreenRect> rects;
    for (const auto& p : paths) {
      platform::ScreenRect r = RectOf(p);
      EXPECT_TRUE(r.min.x >= 0 && r.min.y >= 0 && r.max.x <= w && r.max.y <= h)
          << p << " leaves the screen: " << fmt::format("({}, {})-({}, {})", r.min.x, r.min.y, r.max.x, r.max.y);
      EXPECT_GT(r.Size().x, 0) << p;
      rects.push_back(r);
    }
    for (size_t i = 0; i < rects.size(); ++i)
      for (size_t j = i + 1; j < rects.size(); ++j) {
        bool apart = rects[i].max.x <= rects[j].min.x || rects[j].max.x <= rects[i].min.x ||
                     rects[i].max.y <= rects[j].min.y || rects[j].max.y <= rects[i].min.y;
        EXPECT_TRUE(apart) << paths[i] << " overlaps " << paths[j];
      }
  }

  GameEngine game;
  platform::FrameServices services{game.engine};
};

TEST_P(IngameLayoutTest, LobbyAndInGameWidgetsFitTheScreenApart) {
  ASSERT_TRUE(game.engine.LoadSceneNow(1));
  game.Frames(4);
  ExpectApartOnScreen({"UI/Lobby/TXT_Title", "UI/Lobby/Logo", "UI/Lobby/TXT_Subtitle", "UI/Lobby/BTN_TabToStart",
                       "UI/Lobby/BTN_Settings"});

  auto* screen = game.Scene().FindComponent<IngameSceneMain>()->IngameSceneUI()->IngameUI();
  game.Scene().Find("UI/Lobby")->SetActive(false);
  screen->GetObject().SetActive(true);
  screen->Init({}, {}, {}, {});
  game.Frames(1);
  ExpectApartOnScreen({"UI/Ingame/BTN_Exit", "UI/Ingame/OBJ_Gauge", "UI/Ingame/OBJ_Answer",
                       "UI/Ingame/OBJ_BottomUI/BTN_TryFinish", "UI/Ingame/BTN_Pause"});
  // The full gauge stays inside its frame.
  screen->SetGauge(1);
  game.Frames(1);
  platform::ScreenRect frame = RectOf("UI/Ingame/OBJ_Gauge"), fill = RectOf("UI/Ingame/OBJ_Gauge/RTF_GaugeMask");
  EXPECT_GE(fill.min.x, frame.min.x);
  EXPECT_LE(fill.max.x, frame.max.x);

  // What the end of a stage shows.
  screen->VisibleBottomUI(false);
  screen->ShowResultUI(true);
  screen->VisibleNextButton(true);
  game.Frames(1);
  ExpectApartOnScreen({"UI/Ingame/BTN_Exit", "UI/Ingame/OBJ_Gauge", "UI/Ingame/TXT_Success", "UI/Ingame/BTN_Next"});
  // On a phone held upright the verdict and its button keep to the bottom, where the finish
  // button was, so the arrangement being judged stays in view (screen y grows upwards).
  // A landscape window has the canvas at its full height and no bottom to spare.
  const float h = static_cast<float>(GetParam().height);
  if (GetParam().height > GetParam().width)
    for (const char* path : {"UI/Ingame/TXT_Success", "UI/Ingame/TXT_Defeat", "UI/Ingame/BTN_Next", "UI/Ingame/BTN_Retry"})
      EXPECT_LE(RectOf(path).max.y, 0.3f * h) << path << " covers the middle of the screen";
  EXPECT_LT(RectOf("UI/Ingame/BTN_Next").max.y, RectOf("UI/Ingame/TXT_Success").min.y + 1) << "the button under the verdict";
  screen->ShowResultUI(false);
  screen->VisibleNextButton(false);
  screen->VisibleRetryButton(true);
  game.Frames(1);
  ExpectApartOnScreen({"UI/Ingame/BTN_Exit", "UI/Ingame/OBJ_Gauge", "UI/Ingame/TXT_Defeat", "UI/Ingame/BTN_Retry"});
}

INSTANTIATE_TEST_SUITE_P(Screens, IngameLayoutTest,
                         ::testing::Values(ScreenSize{720, 1280, "phone"}, ScreenSize{1080, 2340, "tall_phone"},
                                           ScreenSize{1280, 720, "desktop"}, ScreenSize{1920, 1080, "full_hd"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
