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
#include "scene/UserDataManager.h"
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
  void SetUp() override { game.engine.GetScreen().SetSize(GetParam().width, GetParam().height); }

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
                       "UI/Lobby/BTN_PuzzleMode", "UI/Lobby/BTN_StageMap", "UI/Lobby/BTN_Settings"});

  auto* screen = game.Scene().FindComponent<IngameSceneMain>()->IngameSceneUI()->IngameUI();
  game.Scene().Find("UI/Lobby")->SetActive(false);
  screen->GetObject().SetActive(true);
  screen->Init({}, {}, {}, {});
  game.Frames(1);
  ExpectApartOnScreen({"UI/Ingame/BTN_Exit", "UI/Ingame/OBJ_Gauge", "UI/Ingame/OBJ_Gauge/TXT_GaugeValue",
                       "UI/Ingame/OBJ_Answer", "UI/Ingame/OBJ_BottomUI/BTN_TryFinish", "UI/Ingame/BTN_Pause"});
  // The full gauge stays inside its frame.
  screen->SetGauge(1);
  game.Frames(1);
  platform::ScreenRect frame = RectOf("UI/Ingame/OBJ_Gauge"), fill = RectOf("UI/Ingame/OBJ_Gauge/RTF_GaugeMask");
  EXPECT_GE(fill.min.x, frame.min.x);
  EXPECT_LE(fill.max.x, frame.max.x);

  // What the end of a stage shows: the verdict with the score, then Next (or Retry) in the
  // verdict's place with the score still there.
  screen->VisibleBottomUI(false);
  const std::vector<std::string> top = {"UI/Ingame/BTN_Exit", "UI/Ingame/OBJ_Gauge", "UI/Ingame/OBJ_Gauge/TXT_GaugeValue",
                                        "UI/Ingame/OBJ_Answer", "UI/Ingame/OBJ_ResultScore"};
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> all = top;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  screen->ShowResultScore(RecordedResult{.score = 0.93f, .stars = 3, .newBest = true});
  const float h = static_cast<float>(GetParam().height);
  for (bool success : {true, false}) {
    const char* label = success ? "UI/Ingame/TXT_Success" : "UI/Ingame/TXT_Defeat";
    const char* offer = success ? "UI/Ingame/BTN_Next" : "UI/Ingame/BTN_Retry";
    screen->ShowResultUI(success);
    game.Frames(1);
    ExpectApartOnScreen(with({label}));
    screen->HideResultUI();
    success ? screen->VisibleNextButton(true) : screen->VisibleRetryButton(true);
    game.Frames(1);
    ExpectApartOnScreen(with({offer}));
    EXPECT_EQ(RectOf(offer).Center().y, RectOf(label).Center().y) << "the offer takes the verdict's place";
    // On a phone held upright, where they stand when no arrangement is known: at the bottom,
    // where the finish button was (screen y grows upwards).
    if (GetParam().height > GetParam().width) {
      for (const char* path : {label, offer, "UI/Ingame/OBJ_ResultScore"})
        EXPECT_LE(RectOf(path).max.y, 0.45f * h) << path << " covers the middle of the screen";
    }
    screen->VisibleNextButton(false);
    screen->VisibleRetryButton(false);
  }

  // The stage map: title, back, tabs and every tile on screen, none over another.
  screen->GetObject().SetActive(false);
  auto* lobby = game.Scene().FindComponent<IngameSceneMain>();
  ASSERT_EQ(lobby->CurrentState(), EIngameSceneState::Lobby);
  game.Scene().Find("UI/Lobby")->SetActive(true);
  game.Frames(1);
  services.Script().Tap(RectOf("UI/Lobby/BTN_StageMap").Center());
  for (int i = 0; i < 10 && !services.Script().Done(); ++i) game.Frames(1);
  game.Frames(1);
  ASSERT_TRUE(game.Scene().Find("UI/Map")->ActiveInHierarchy());
  std::vector<std::string> map = {"UI/Map/TXT_Title", "UI/Map/BTN_Back", "UI/Map/BTN_StageTab", "UI/Map/BTN_PuzzleTab"};
  const auto& tiles = lobby->IngameSceneUI()->MapUI()->Tiles();
  ASSERT_FALSE(tiles.empty());
  std::vector<platform::ScreenRect> tileRects;
  for (const auto& t : tiles) tileRects.push_back(t->GetObject().GetComponent<platform::UiRect>()->OnScreen());
  ExpectApartOnScreen(map);
  const float w = static_cast<float>(GetParam().width), sh = static_cast<float>(GetParam().height);
  auto apart = [](const platform::ScreenRect& a, const platform::ScreenRect& b) {
    return a.max.x <= b.min.x || b.max.x <= a.min.x || a.max.y <= b.min.y || b.max.y <= a.min.y;
  };
  for (size_t i = 0; i < tileRects.size(); ++i) {
    const platform::ScreenRect& r = tileRects[i];
    EXPECT_TRUE(r.min.x >= 0 && r.min.y >= 0 && r.max.x <= w && r.max.y <= sh) << "tile " << i + 1 << " leaves the screen";
    for (const std::string& p : map) EXPECT_TRUE(apart(r, RectOf(p))) << "tile " << i + 1 << " overlaps " << p;
    for (size_t j = i + 1; j < tileRects.size(); ++j)
      EXPECT_TRUE(r.max.x <= tileRects[j].min.x || tileRects[j].max.x <= r.min.x || r.max.y <= tileRects[j].min.y ||
                  tileRects[j].max.y <= r.min.y)
          << "tiles " << i + 1 << " and " << j + 1 << " overlap";
  }
}

// Every window shape from a small phone held upright to a wide desktop window.
INSTANTIATE_TEST_SUITE_P(Screens, IngameLayoutTest,
                         ::testing::Values(ScreenSize{360, 640, "small_phone"}, ScreenSize{405, 720, "narrow_phone"},
                                           ScreenSize{720, 1280, "phone"}, ScreenSize{1080, 2340, "tall_phone"},
                                           ScreenSize{768, 1024, "tablet"}, ScreenSize{900, 600, "small_window"},
                                           ScreenSize{1280, 400, "letterbox"}, ScreenSize{1280, 720, "desktop"},
                                           ScreenSize{1920, 1080, "full_hd"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
