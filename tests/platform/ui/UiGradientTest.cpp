// A gradient is a quad with a colour per edge in the draw list: under its object's image,
// dimmed in a disabled button, left out when it shows nothing, and never hit by a pointer.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/app/Engine.h"
#include "platform/resources/ObjectBuilder.h"
#include "platform/ui/UiDraw.h"
#include "platform/ui/UiEvents.h"
#include "platform/ui/UiGradient.h"
#include "platform/ui/UiLayout.h"
#include "support/LogCapture.h"
#include "support/UiTree.h"

using namespace platform;

namespace {

// A scene with one canvas, to which a test adds its elements. The members are built in the order
// they stand: the scene reference needs the engine, and the canvas needs the scene, so they must
// not be reordered.
class UiGradientTest : public ::testing::Test {
 protected:
  // Runs the layout alone, without a frame, and returns the elements in drawing order. Both the
  // draw list builder and the hit test take this list.
  std::vector<UiElement> LaidOut() {
    std::vector<UiElement> order;
    scene.GetEngine().Layout().Run(scene, {720, 1280}, &order);
    return order;
  }
  Engine engine;
  Scene& scene = engine.ActiveScene();
  SceneObject* canvas = poise_test::MakeCanvas(scene);
};

TEST_F(UiGradientTest, DrawnAsOneQuadWithItsTopAndBottomColoursUnderTheImage) {
  SceneObject* bg = poise_test::MakeImage(scene, canvas, "Backdrop", {0, 0}, {200, 100});
  auto* g = bg->AddComponent<UiGradient>();
  g->Top = Color::FromRgb(0xf7f1e7);
  g->Bottom = {0.2f, 0.3f, 0.4f, 0.5f};
  auto order = LaidOut();
  UiDrawList list;
  BuildUiDrawList(order, nullptr, list);
  ASSERT_EQ(list.quads.size(), 2u);
  const UiQuad& q = list.quads[0];
  EXPECT_TRUE(q.gradient) << "the gradient first, under the object's image";
  EXPECT_EQ(q.picture, nullptr);
  EXPECT_EQ(q.color, g->Top);
  EXPECT_EQ(q.BottomColor(), g->Bottom);
  EXPECT_LT(q.pos[0].y, q.pos[3].y) << "corner 0 is on the bottom edge";
  EXPECT_FALSE(list.quads[1].gradient);
  EXPECT_EQ(list.quads[1].BottomColor(), list.quads[1].color);

  // The colours change after the layout, and the same order is used again: the builder reads them
  // from the component when it builds. The quad that is left is the image's.
  g->Top = g->Bottom = {1, 1, 1, 0};
  list.Clear();
  BuildUiDrawList(order, nullptr, list);
  EXPECT_EQ(list.quads.size(), 1u) << "a clear gradient is not drawn";
}

TEST_F(UiGradientTest, DimmedInADisabledButtonAndNeverHitByAPointer) {
  SceneObject* b = poise_test::MakeImage(scene, canvas, "Button", {0, 0}, {200, 80});
  auto* button = b->AddComponent<UiButton>();
  // Anchors from corner to corner with zero size make the shade cover the whole button. It has no
  // image of its own, so quad 0 is the button's image and quad 1 the gradient.
  SceneObject* shade = poise_test::MakeRect(scene, b, "Shade", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
  shade->AddComponent<UiGradient>()->Bottom = {0, 0, 0, 0.8f};
  engine.RunFrames(1);
  button->SetInteractable(false);
  auto order = LaidOut();
  UiDrawList list;
  BuildUiDrawList(order, nullptr, list);
  ASSERT_EQ(list.quads.size(), 2u);
  // Top was not set here, so its default alpha of 1 comes out as the dimming factor itself, while
  // Bottom's 0.8 is multiplied by it.
  EXPECT_FLOAT_EQ(list.quads[1].color.a, kDimmedAlpha);
  EXPECT_FLOAT_EQ(list.quads[1].BottomColor().a, 0.8f * kDimmedAlpha);
  EXPECT_EQ(UiEvents::HitTest(order, {360, 640}), b) << "the press goes to the button under the shade";
}

TEST_F(UiGradientTest, LoadsItsColoursFromContentAndNamesABadOne) {
  poise_test::LogRecorder log;
  LoadContext ctx("Scene.json");
  auto doc = nlohmann::json::parse(R"({"name": "Bg", "components": [
      {"type": "UiRect"}, {"type": "UiGradient", "Top": "#F7F1E7", "Bottom": "#14182080"}]})");
  SceneObject* o = BuildObject(engine.ActiveScene(), doc, ctx, nullptr, "root");
  ASSERT_NE(o, nullptr);
  auto* g = o->GetComponent<UiGradient>();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Top, Color::FromRgb(0xf7f1e7));
  // The last two hex digits are the alpha: 80 is 128 of 255, about 0.502.
  EXPECT_NEAR(g->Bottom.a, 128.0f / 255.0f, 1e-4f);
  EXPECT_TRUE(log.Errors().empty());

  auto bad = nlohmann::json::parse(R"({"name": "Bg", "components": [{"type": "UiGradient", "Top": "reddish"}]})");
  BuildObject(engine.ActiveScene(), bad, ctx, nullptr, "root");
  // Exactly one error, so the good document before it added none and the bad colour is not
  // reported twice.
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("Top"), std::string::npos) << log.Errors()[0];
}

}  // namespace
