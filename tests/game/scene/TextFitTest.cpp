// Every label of the authored screens, in each language of the content, laid out on a
// phone, a tall phone and two desktop windows: its glyphs stay inside its own rectangle and
// inside the button it labels (the longer English words must not run out of a button that
// the Korean ones fit).
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/app/FrameServices.h"
#include "platform/core/Screen.h"
#include "platform/ui/Font.h"
#include "platform/ui/Strings.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiDraw.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"
#include "scene/IngameSceneMain.h"
#include "scene/SettingsScreen.h"
#include "scene/UserDataManager.h"
#include "tests/game/GameTestSupport.h"

using namespace gametest;

namespace {

// One run of the test: a content language and a window size in pixels. The name ends up in the
// test's own name, so it may hold only letters, digits and underscores.
struct Case {
  const char* language;
  int width, height;
  const char* name;
};

// GoogleTest finds this by argument-dependent lookup and prints "en phone" for a failing case
// instead of the struct's raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.language << " " << c.name; }

class TextFitTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    // The language and the size are set before the test body loads the scene, so the screens come
    // up with both already in place.
    platform::Strings::SetLanguage(GetParam().language);
    game.engine.GetScreen().SetSize(GetParam().width, GetParam().height);
  }
  void TearDown() override {
    // The language is static, not part of the engine, so it would otherwise carry over into later
    // tests of the same process.
    platform::Strings::SetLanguage(platform::Strings::DefaultLanguage());
  }

  // Each shown label with text: its glyphs inside its rectangle and its button's. Returns
  // how many labels were checked.
  int ExpectLabelsFit(const char* screen) {
    std::vector<platform::UiElement> order;
    // The pass covers the whole scene at the case's size and fills the list walked below; the
    // screen name passed in only labels the failures.
    game.engine.Layout().Run(game.Scene(), {static_cast<float>(GetParam().width), static_cast<float>(GetParam().height)},
                            &order);
    platform::Font* font = platform::Font::Default();
    if (!font) {
      ADD_FAILURE() << "fonts-nanum is a dependency of the build";
      // Zero also fails the caller's minimum count.
      return 0;
    }
    int checked = 0;
    for (const platform::UiElement& e : order) {
      auto* text = e.object->GetComponent<platform::UiText>();
      if (!text || text->Text.empty() || !e.rect) continue;
      platform::UiDrawList list;
      // Each label is drawn alone, so every quad in the list belongs to it and can be held against
      // its boxes.
      platform::BuildUiDrawList({e}, font, list);
      std::vector<std::pair<std::string, platform::ScreenRect>> boxes = {{"its own rectangle", e.rect->OnScreen()}};
      // A label under no button is held to its own rectangle only.
      if (auto* button = e.object->GetComponentInParent<platform::UiButton>())
        if (auto* r = button->GetComponent<platform::UiRect>()) boxes.push_back({"its button", r->OnScreen()});
      for (const platform::UiQuad& q : list.quads) {
        // A negative page marks a quad that is not a glyph.
        if (q.glyphPage < 0) continue;
        // Every corner gets one pixel of slack: a box from 100 to 200 accepts 99 to 201.
        for (const auto& [what, box] : boxes)
          for (const platform::Vec2& p : q.pos)
            EXPECT_TRUE(p.x >= box.min.x - 1 && p.x <= box.max.x + 1 && p.y >= box.min.y - 1 && p.y <= box.max.y + 1)
                << screen << ": \"" << text->Text << "\" (" << e.object->Name() << ") runs out of " << what << " at ("
                << p.x << ", " << p.y << "), box " << fmt::format("({}, {})-({}, {})", box.min.x, box.min.y, box.max.x, box.max.y);
      }
      // Counted whether or not it fits. The callers' minimums keep a screen that shows no labels
      // from passing with nothing checked.
      ++checked;
    }
    return checked;
  }

  GameEngine game;
  // Declared after the engine it refers to, so it is built later and destroyed first.
  platform::FrameServices services{game.engine};
};

TEST_P(TextFitTest, EveryLabelFitsItsRectangleAndItsButton) {
  ASSERT_TRUE(game.engine.LoadSceneNow(1));
  game.Frames(4);
  auto* main = game.Scene().FindComponent<IngameSceneMain>();
  ASSERT_NE(main, nullptr);
  EXPECT_GE(ExpectLabelsFit("the lobby"), 4);
  // The stage map and its puzzle tab, opened by touch.
  auto tap = [&](const char* path) {
    platform::SceneObject* o = game.Scene().Find(path);
    // A failed assertion here leaves only the lambda; the test goes on to its next step.
    ASSERT_TRUE(o && o->ActiveInHierarchy()) << path;
    services.Script().Tap(o->GetComponent<platform::UiRect>()->OnScreen().Center());
    game.Frames(4);
  };
  tap("UI/Lobby/BTN_StageMap");
  EXPECT_GE(ExpectLabelsFit("the stage map"), 4);
  tap("UI/Map/BTN_PuzzleTab");
  EXPECT_GE(ExpectLabelsFit("the puzzle map"), 4);
  tap("UI/Map/BTN_Back");
  // From here the screens are switched by hand, without starting a stage, so each label can be
  // given its extreme value directly.
  game.Scene().Find("UI/Lobby")->SetActive(false);
  auto* screen = main->IngameSceneUI()->IngameUI();
  screen->GetObject().SetActive(true);
  screen->Init({}, {}, {}, {});
  screen->SetGauge(1);  // the widest number: "100%"
  game.Frames(1);
  EXPECT_GE(ExpectLabelsFit("play"), 4);
  screen->VisibleBottomUI(false);
  screen->ShowResultUI(true);
  RecordedResult best;
  best.score = 1;
  best.stars = 3;
  best.hadBest = true;
  // Equal to the score, so the old best is as wide a number as the new one.
  best.previousBest = 1;
  screen->ShowResultScore(best);
  screen->VisibleNextButton(true);
  game.Frames(1);
  EXPECT_GE(ExpectLabelsFit("a success"), 4);
  screen->ShowResultUI(false);
  screen->VisibleNextButton(false);
  screen->VisibleRetryButton(true);
  // The same result again as a new best, which changes the wording of the best label.
  best.newBest = true;
  screen->ShowResultScore(best);
  game.Frames(1);
  EXPECT_GE(ExpectLabelsFit("a defeat"), 4);
  // The settings screen over play, its values at their longest.
  auto* settings = game.Scene().FindComponent<SettingsScreen>();
  ASSERT_NE(settings, nullptr);
  settings->Open(true);
  game.Frames(1);
  EXPECT_GE(ExpectLabelsFit("the settings"), 12);
  settings->Close();
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  // Two languages by four windows make eight cases.
  for (const char* language : {"ko", "en"})
    for (auto [w, h, name] : {std::tuple{720, 1280, "phone"}, std::tuple{1080, 2340, "tall_phone"},
                              std::tuple{1280, 720, "desktop"}, std::tuple{1920, 1080, "full_hd"}})
      cases.push_back({language, w, h, name});
  return cases;
}

// Yields names such as "ko_tall_phone", which must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Languages, TextFitTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.language) + "_" + info.param.name; });

}  // namespace
