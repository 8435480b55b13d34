/*
 * Checks where the layout puts rectangles on screen and in what order it lists the elements for
 * drawing. Trees are built in code, the layout is run directly at a chosen screen size, and the
 * results are read back from the rectangles and from the order list it fills. No frames are run,
 * so a change shows only once the layout is run again. Screen coordinates have their origin at the
 * bottom left with y going up, and at 720x1280 one canvas unit is one pixel, which lets most
 * expected numbers be worked out by hand.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/app/Engine.h"
#include "platform/ui/UiLayout.h"
#include "support/UiTree.h"

using namespace platform;
using poise_test::MakeCanvas;
using poise_test::MakeRect;

namespace {

class UiLayoutTest : public ::testing::Test {
 protected:
  Scene& scene() { return engine.ActiveScene(); }
  Engine engine;
};

// Compares the four edges within a thousandth of a pixel, as the sums are done in floats. The text
// names the case, since many cases share these lines.
void ExpectRect(const ScreenRect& r, Vec2 min, Vec2 max, const std::string& what) {
  EXPECT_NEAR(r.min.x, min.x, 1e-3f) << what;
  EXPECT_NEAR(r.min.y, min.y, 1e-3f) << what;
  EXPECT_NEAR(r.max.x, max.x, 1e-3f) << what;
  EXPECT_NEAR(r.max.y, max.y, 1e-3f) << what;
}

TEST_F(UiLayoutTest, AnchoredRectsAtTwoScreenSizes) {
  SceneObject* canvas = MakeCanvas(scene());
  struct Case {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, pos, size;
    // The second rectangle is the first one doubled, because both screens have the same shape.
    ScreenRect at720, at1440;  // 720×1280 (scale 1) and 1440×2560 (scale 2)
  };
  // The top bar traced at 720x1280: its anchors span x 0 to 720 at y 1280, and size -20 on the
  // stretched axis leaves a width of 700. The centred pivot gives x 10 to 710. The pivot at the
  // top and position -10 put the upper edge at 1270, and height 100 the lower one at 1170.
  const Case cases[] = {
      {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {{10, 20}, {110, 70}}, {{20, 40}, {220, 140}}},
      {"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100}, {{310, 590}, {410, 690}},
       {{620, 1180}, {820, 1380}}},
      {"top bar stretched", {0, 1}, {1, 1}, {.5f, 1}, {0, -10}, {-20, 100}, {{10, 1170}, {710, 1270}},
       {{20, 2340}, {1420, 2540}}},
      {"right edge, pivot right", {1, .5f}, {1, .5f}, {1, .5f}, {-5, 0}, {50, 40}, {{665, 620}, {715, 660}},
       {{1330, 1240}, {1430, 1320}}},
      {"full stretch with margins", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-40, -40}, {{20, 20}, {700, 1260}},
       {{40, 40}, {1400, 2520}}},
  };
  // The elements of earlier cases stay on the canvas. That does no harm, as an element is placed
  // against its parent and not its siblings.
  for (const Case& c : cases) {
    SceneObject* o = MakeRect(scene(), canvas, c.name, c.anchorMin, c.anchorMax, c.pivot, c.pos, c.size);
    engine.Layout().Run(scene(), {720, 1280});
    ExpectRect(o->GetComponent<UiRect>()->OnScreen(), c.at720.min, c.at720.max, std::string(c.name) + " at 720x1280");
    // The same element is laid out again at the other size, so a placement kept from the first run
    // would fail here.
    engine.Layout().Run(scene(), {1440, 2560});
    ExpectRect(o->GetComponent<UiRect>()->OnScreen(), c.at1440.min, c.at1440.max,
               std::string(c.name) + " at 1440x2560");
  }
}

TEST_F(UiLayoutTest, CanvasScaleIsPixelsPerCanvasUnitAndSitsOnTheCanvasNode) {
  SceneObject* canvas = MakeCanvas(scene());
  auto* c = canvas->GetComponent<UiCanvas>();
  struct Case {
    Vec2 screen;
    float match, scale;
    bool fitUpright = false;
  };
  // FitUpright: an upright screen fits the reference whole, by the narrower ratio; a
  // landscape one keeps the match.
  const Case cases[] = {{{720, 1280}, 0.5f, 1},        {{1440, 2560}, 0.5f, 2},     {{1080, 1280}, 0, 1.5f},
                        {{1080, 1280}, 1, 1},          {{1280, 720}, 0.5f, 1},      {{360, 640}, 0.5f, 0.5f},
                        {{1080, 2340}, 0.5f, 1.5f, true}, {{768, 1024}, 0.5f, 0.8f, true},
                        {{1280, 720}, 0.5f, 1, true},   {{360, 640}, 0.5f, 0.5f, true}};
  for (const Case& k : cases) {
    // One canvas serves all the rows, so both settings are written each time, or a row would
    // inherit them from the row before.
    c->MatchHeight = k.match;
    c->FitUpright = k.fitUpright;
    engine.Layout().Run(scene(), k.screen);
    EXPECT_NEAR(canvas->Node().LocalScale().x, k.scale, 1e-4f) << k.screen.x << "x" << k.screen.y;
    auto* r = canvas->GetComponent<UiRect>();
    // The canvas's own size is in canvas units, so it changes with the screen's shape: 1080x2340
    // at scale 1.5 makes it 720x1560.
    EXPECT_NEAR(r->Size.x * k.scale, k.screen.x, 1e-2f);
    EXPECT_NEAR(r->Size.y * k.scale, k.screen.y, 1e-2f);
    ExpectRect(r->OnScreen(), {0, 0}, k.screen, "the canvas covers the screen");
  }
}

TEST_F(UiLayoutTest, ScreenPointOverScaleAnchoredAtTheCornerLandsOnThePoint) {
  // The HUD placement rule: anchored position = screen point / canvas scale.
  SceneObject* canvas = MakeCanvas(scene());
  // Stretched with no margins, the root has the canvas's rectangle, so its lower left corner is
  // the screen's origin and the rule holds for its children too.
  SceneObject* root = MakeRect(scene(), canvas, "HudRoot", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
  SceneObject* hud = MakeRect(scene(), root, "Hud", {0, 0}, {0, 0}, {.5f, .5f}, {200, 150}, {80, 80});
  engine.Layout().Run(scene(), {1440, 2560});
  // With the pivot in the middle, the centre is the anchored point itself: (200, 150) times the
  // scale of 2 is (400, 300).
  Vec2 c = hud->GetComponent<UiRect>()->OnScreen().Center();
  EXPECT_NEAR(c.x, 400, 1e-3f);
  EXPECT_NEAR(c.y, 300, 1e-3f);
}

TEST_F(UiLayoutTest, TurnedAndScaledElementsAndPlainGroups) {
  SceneObject* canvas = MakeCanvas(scene());
  SceneObject* bar = MakeRect(scene(), canvas, "Bar", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 20});
  bar->Node().SetLocalEulerAngles({0, 0, 90});
  // A child offset to the right of the bar's pivot ends up above it once the bar is turned.
  SceneObject* tip = MakeRect(scene(), bar, "Tip", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {40, 0}, {10, 10});
  SceneObject* group = scene().CreateObject("Group", &canvas->Node());
  group->Node().SetLocalPosition({500, 500, 0});  // a plain group is not moved by its node
  SceneObject* inGroup = MakeRect(scene(), group, "InGroup", {0, 0}, {0, 0}, {0, 0}, {5, 5}, {10, 10});
  // The pivot is the lower left corner, so scaling leaves (100, 100) in place and the size grows
  // from 50x50 to 100x150, ending at (200, 250).
  SceneObject* scaled = MakeRect(scene(), canvas, "Scaled", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {50, 50});
  scaled->Node().SetLocalScale({2, 3, 1});
  engine.Layout().Run(scene(), {720, 1280});

  auto* r = bar->GetComponent<UiRect>();
  // Unturned, the bar would cover 310 to 410 by 630 to 650 about the screen's centre (360, 640).
  // The quarter turn swaps its width and height about that same centre.
  ExpectRect(r->OnScreen(), {350, 590}, {370, 690}, "a 100x20 bar turned a quarter");
  // 40 above the centre: inside the turned bar, which reaches up to 690, but outside the unturned
  // one, which ends at 650.
  EXPECT_TRUE(r->ContainsScreenPoint({360, 680}));
  EXPECT_FALSE(r->ContainsScreenPoint({400, 640})) << "where the unturned bar would have been";
  // The tip's offset of 40 to the right turns with its parent into 40 upwards: 640 + 40 = 680.
  Vec2 t = tip->GetComponent<UiRect>()->OnScreen().Center();
  EXPECT_NEAR(t.x, 360, 1e-3f);
  EXPECT_NEAR(t.y, 680, 1e-3f) << "turns are counter-clockwise on screen";
  ExpectRect(inGroup->GetComponent<UiRect>()->OnScreen(), {5, 5}, {15, 15}, "takes the canvas's rectangle");
  ExpectRect(scaled->GetComponent<UiRect>()->OnScreen(), {100, 100}, {200, 250}, "scaled about its pivot");
}

TEST_F(UiLayoutTest, DrawingOrderFollowsSortOrderAndSiblingsAndSkipsHidden) {
  // The front canvas is made first: sort order, not creation order, puts it on top.
  SceneObject* front = MakeCanvas(scene(), "Front");
  SceneObject* back = MakeCanvas(scene(), "Back");
  front->GetComponent<UiCanvas>()->SortOrder = 1;
  back->GetComponent<UiCanvas>()->SortOrder = 0;
  SceneObject* a = MakeRect(scene(), front, "A", {0, 0}, {1, 1}, {.5f, .5f}, {}, {});
  MakeRect(scene(), a, "A1", {0, 0}, {1, 1}, {.5f, .5f}, {}, {});
  SceneObject* b = MakeRect(scene(), front, "B", {0, 0}, {1, 1}, {.5f, .5f}, {}, {});
  SceneObject* hidden = MakeRect(scene(), back, "Hidden", {0, 0}, {1, 1}, {.5f, .5f}, {}, {});
  MakeRect(scene(), hidden, "UnderHidden", {0, 0}, {1, 1}, {.5f, .5f}, {}, {});
  // Only the parent is hidden, yet its child must be missing from the order as well.
  hidden->SetActive(false);
  MakeRect(scene(), back, "C", {0, 0}, {1, 1}, {.5f, .5f}, {}, {});
  std::vector<UiElement> order;
  engine.Layout().Run(scene(), {720, 1280}, &order);
  std::vector<std::string> names;
  for (auto& e : order) names.push_back(e.object->Name());
  // Back to front: the canvas with the lower sort order first, then each parent before its
  // children, and siblings by their index. A1 therefore comes before B, although B stands higher
  // in the tree.
  EXPECT_EQ(names, (std::vector<std::string>{"Back", "C", "Front", "A", "A1", "B"}));
  b->Node().SetSiblingIndex(0);
  // The list still holds the last result when it is passed in again. The layout replaces the
  // contents and does not append, as the names below show.
  engine.Layout().Run(scene(), {720, 1280}, &order);
  names.clear();
  for (auto& e : order) names.push_back(e.object->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"Back", "C", "Front", "B", "A", "A1"}));
}

// The layout keeps its tree and each element's placement from frame to frame; a change of
// the tree or of what a placement is made of, after a layout, shows in the next one.
TEST_F(UiLayoutTest, TheNextLayoutSeesEveryChangeMadeAfterTheLast) {
  // Handles to the elements of the starting tree, for the changes to act on. They are good for one
  // case only, since the scene is cleared before the next.
  struct Tree {
    SceneObject *canvas, *a, *a1, *b, *group;
  };
  // One change and what the next layout must show for it. Rows that leave out the path check the
  // order alone.
  struct Case {
    const char* name;
    std::function<void(Scene&, const Tree&)> change;
    std::vector<std::string> order;  // names, drawing order; "name*" marks a dimmed element
    const char* rectOf = nullptr;    // and, when given, the rectangle on screen of
                                     // the element at this path
    ScreenRect rect{};
  };
  const std::vector<std::string> unchanged{"Canvas", "A", "A1", "B", "Group"};
  const Case cases[] = {
      {"nothing", [](Scene&, const Tree&) {}, unchanged, "A/A1", {{0, 0}, {100, 100}}},
      {"an element added",
       [](Scene& s, const Tree& t) {
         // B stands at x 200, so the new element's corner is (201, 2), and its size of 3x4 ends it
         // at (204, 6).
         MakeRect(s, t.b, "B1", {0, 0}, {0, 0}, {0, 0}, {1, 2}, {3, 4});
       },
       {"Canvas", "A", "A1", "B", "B1", "Group"},
       "B/B1",
       {{201, 2}, {204, 6}}},
      {"an element hidden", [](Scene&, const Tree& t) { t.a->SetActive(false); }, {"Canvas", "B", "Group"}},
      {"an element destroyed", [](Scene& s, const Tree& t) { s.Destroy(t.a1); }, {"Canvas", "A", "B", "Group"}},
      {"an element destroyed and flushed",
       [](Scene& s, const Tree& t) {
         // The row above destroys without flushing, this one flushes at once: the element must be
         // gone from the order in both cases.
         s.Destroy(t.b);
         s.FlushDestroyed();
       },
       {"Canvas", "A", "A1", "Group"}},
      {"an element moved under another",
       [](Scene&, const Tree& t) { t.a1->Node().SetParent(&t.b->Node(), false); },
       {"Canvas", "A", "B", "A1", "Group"},
       "B/A1",
       {{200, 0}, {300, 100}}},
      {"siblings reordered",
       [](Scene&, const Tree& t) { t.group->Node().SetSiblingIndex(0); },
       {"Canvas", "Group", "A", "A1", "B"}},
      {"the canvas disabled", [](Scene&, const Tree& t) { t.canvas->GetComponent<UiCanvas>()->SetEnabled(false); }, {}},
      {"a plain group given a rectangle",
       [](Scene&, const Tree& t) {
         auto* r = t.group->AddComponent<UiRect>();
         r->AnchorMin = r->AnchorMax = r->Pivot = {0, 0};
         r->AnchoredPosition = {50, 60};
         r->Size = {10, 10};
       },
       unchanged,
       "Group",
       {{50, 60}, {60, 70}}},
      {"a button added and made idle",
       [](Scene&, const Tree& t) { t.a->AddComponent<UiButton>()->SetInteractable(false); },
       {"Canvas", "A*", "A1*", "B", "Group"}},
      {"an element's anchored position changed",
       [](Scene&, const Tree& t) {
         // The change is made on A but checked on A1, which was not touched: a parent's new
         // placement has to reach its children.
         t.a->GetComponent<UiRect>()->AnchoredPosition = {10, 20};
       },
       unchanged,
       "A/A1",
       {{10, 20}, {110, 120}}},
      {"a parent's node scaled",
       [](Scene&, const Tree& t) {
         // A's pivot is its lower left corner, so doubling takes A1 from 0 to 100 up to 0 to 200
         // on both axes.
         t.a->Node().SetLocalScale({2, 2, 1});
       },
       unchanged,
       "A/A1",
       {{0, 0}, {200, 200}}},
      {"a rectangle placed by hand",
       [](Scene&, const Tree& t) {
         // A placement written from outside does not last: the next layout puts the rectangle back
         // where its anchors say, although none of the values it is made of changed.
         t.a1->GetComponent<UiRect>()->SetPlacement({}, {500, 500}, {600, 600});
       },
       unchanged,
       "A/A1",
       {{0, 0}, {100, 100}}},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh tree, so the changes do not add up. The engine's layout is the
    // same one throughout and must also cope with the whole scene being replaced.
    scene().Clear();
    Tree t;
    t.canvas = MakeCanvas(scene());
    t.a = MakeRect(scene(), t.canvas, "A", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 100});
    // Stretched over A with no margins, so A1's rectangle on screen shows whatever happens to A.
    t.a1 = MakeRect(scene(), t.a, "A1", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0});
    t.b = MakeRect(scene(), t.canvas, "B", {0, 0}, {0, 0}, {0, 0}, {200, 0}, {100, 100});
    t.group = scene().CreateObject("Group", &t.canvas->Node());
    std::vector<UiElement> order;
    engine.Layout().Run(scene(), {720, 1280}, &order);
    engine.Layout().Run(scene(), {720, 1280}, &order);  // a second run from what the first kept
    // Makes sure the start is right before the change, so a failure further down is about the
    // change.
    ASSERT_EQ(order.size(), unchanged.size()) << c.name;
    c.change(scene(), t);
    engine.Layout().Run(scene(), {720, 1280}, &order);
    std::vector<std::string> names;
    for (const UiElement& e : order) {
      names.push_back(e.object->Name());
      // The mark lets one list of names check the dimming together with the order. An idle button
      // dims its child A1 as well as itself.
      if (e.dimmed) names.back() += "*";
    }
    EXPECT_EQ(names, c.order) << c.name;
    if (!c.rectOf) continue;
    // The path is looked up after the change, so it also proves that the moved and added elements
    // hang where they should.
    SceneObject* o = scene().Find(std::string("Canvas/") + c.rectOf);
    ASSERT_NE(o, nullptr) << c.name;
    ExpectRect(o->GetComponent<UiRect>()->OnScreen(), c.rect.min, c.rect.max, c.name);
  }
}

}  // namespace
