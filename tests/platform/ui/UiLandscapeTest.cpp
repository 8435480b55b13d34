// An element's other placement for a screen wider than tall: taken while the screen is
// landscape, the authored one back when it is upright again, also for an element hidden
// while the screen turned.
#include <gtest/gtest.h>

#include "platform/app/Engine.h"
#include "platform/core/Screen.h"
#include "platform/ui/UiLandscape.h"
#include "support/UiTree.h"

using namespace platform;

namespace {

class UiLandscapeTest : public ::testing::Test {
 protected:
  Engine engine;
};

TEST_F(UiLandscapeTest, TheScreensShapeChoosesThePlacement) {
  SceneObject* canvas = poise_test::MakeCanvas(engine.ActiveScene());
  SceneObject* o = poise_test::MakeRect(engine.ActiveScene(), canvas, "Title", {0.5f, 0.7f}, {0.5f, 0.7f}, {0.5f, 1},
                                        {0, 100}, {640, 130});
  auto* land = o->AddComponent<UiLandscape>();
  land->AnchorMin = land->AnchorMax = {0.25f, 0.5f};
  land->AnchoredPosition = {0, 180};
  land->Size = {540, 120};
  auto* rect = o->GetComponent<UiRect>();
  const struct {
    int w, h;
    bool hideWhileTurning;
    bool landscape;
  } rows[] = {{720, 1280, false, false}, {1280, 720, false, true}, {1280, 1280, false, false},
              {1920, 1080, true, true},  {360, 640, true, false},  {1281, 1280, false, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.w << "x" << row.h);
    if (row.hideWhileTurning) o->SetActive(false);
    engine.GetScreen().SetSize(row.w, row.h);
    engine.RunFrames(1);
    if (row.hideWhileTurning) o->SetActive(true);  // shown again before any frame
    EXPECT_EQ(rect->AnchorMin, row.landscape ? Vec2(0.25f, 0.5f) : Vec2(0.5f, 0.7f));
    EXPECT_EQ(rect->AnchorMax, row.landscape ? Vec2(0.25f, 0.5f) : Vec2(0.5f, 0.7f));
    EXPECT_EQ(rect->AnchoredPosition, row.landscape ? Vec2(0, 180) : Vec2(0, 100));
    EXPECT_EQ(rect->Size, row.landscape ? Vec2(540, 120) : Vec2(640, 130));
    EXPECT_EQ(rect->Pivot, Vec2(0.5f, 1)) << "the authored pivot when none is given";
  }
}

}  // namespace
