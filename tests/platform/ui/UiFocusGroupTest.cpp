// A keyboard focus among the buttons of a group: the arrows walk the shown, interactable
// buttons by where they stand, Enter and Space tap the focused one as a finger would, and
// the marker follows the focus. Keys go in through the keyboard queue and the frame
// services' input step, as the window's do.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/app/Engine.h"
#include "platform/app/FrameServices.h"
#include "platform/input/Keys.h"
#include "platform/ui/UiFocusGroup.h"
#include "platform/ui/UiShortcut.h"
#include "support/UiTree.h"

using namespace platform;
using poise_test::MakeCanvas;
using poise_test::MakeImage;

namespace {

// A 3 × 2 grid of buttons A B C / D E F inside a group, a marker, and an Escape button
// outside the group.
class UiFocusGroupTest : public ::testing::Test {
 protected:
  UiFocusGroupTest() : services(engine) {
    canvas = MakeCanvas(scene());
    SceneObject* root = MakeImage(scene(), canvas, "Group", {0, 0}, {900, 600});
    root->GetComponent<UiImage>()->RaycastTarget = false;
    group = root->AddComponent<UiFocusGroup>();
    const char* names[] = {"A", "B", "C", "D", "E", "F"};
    for (int i = 0; i < 6; ++i) {
      SceneObject* o = MakeImage(scene(), root, names[i], {-250.0f + 250.0f * (i % 3), 120.0f - 240.0f * (i / 3)}, {200, 160});
      auto* b = o->AddComponent<UiButton>();
      const std::string name = names[i];
      b->OnClick().Add([this, name] { clicks.push_back(name); });
      buttons.push_back(b);
    }
    SceneObject* marker = MakeImage(scene(), root, "Marker", {0, 0}, {10, 10});
    marker->GetComponent<UiImage>()->RaycastTarget = false;
    marker->SetActive(false);
    group->Marker = marker;
    SceneObject* back = MakeImage(scene(), canvas, "Back", {0, 450}, {100, 80});
    back->AddComponent<UiButton>()->OnClick().Add([this] { clicks.push_back("Back"); });
    back->AddComponent<UiShortcut>()->Keys = {Key::Escape, Key::Enter};
    engine.RunFrames(1);
  }
  Scene& scene() { return engine.ActiveScene(); }
  void Press(Key key) {
    Keyboard::Push(key);
    engine.RunFrames(1);
  }
  std::string FocusedName() const {
    return group->Focused() ? group->Focused()->GetObject().Name() : std::string("none");
  }

  Engine engine;
  FrameServices services;
  SceneObject* canvas;
  UiFocusGroup* group;
  std::vector<UiButton*> buttons;
  std::vector<std::string> clicks;
};

TEST_F(UiFocusGroupTest, ArrowsWalkTheButtonsByWhereTheyStand) {
  const struct Row {
    Key key;
    const char* focused;
  } walk[] = {
      {Key::Right, "A"},  // nothing focused: the first button
      {Key::Right, "B"}, {Key::Right, "C"}, {Key::Right, "C"},  // nothing further right
      {Key::Down, "F"},  {Key::Left, "E"},  {Key::Up, "B"},     {Key::Left, "A"},
      {Key::Down, "D"},  {Key::Down, "D"},  {Key::Up, "A"},
  };
  for (const Row& r : walk) {
    Press(r.key);
    EXPECT_EQ(FocusedName(), r.focused) << "after " << KeyName(r.key);
  }
  EXPECT_TRUE(clicks.empty()) << "the arrows press nothing";
}

TEST_F(UiFocusGroupTest, AButtonHiddenOrClosedIsPassedOver) {
  group->Focus(buttons[0]);
  buttons[1]->SetInteractable(false);
  Press(Key::Right);
  EXPECT_EQ(FocusedName(), "C") << "B cannot be pressed";
  buttons[4]->GetObject().SetActive(false);
  Press(Key::Down);
  EXPECT_EQ(FocusedName(), "F");
  Press(Key::Left);
  EXPECT_EQ(FocusedName(), "D") << "E is hidden";
}

TEST_F(UiFocusGroupTest, EnterTapsTheFocusedButtonAndOnlyWhereAFingerWouldReachIt) {
  Press(Key::Enter);
  EXPECT_EQ(clicks, (std::vector<std::string>{"Back"})) << "nothing focused: the shortcut has it";
  clicks.clear();
  group->Focus(buttons[4]);
  Press(Key::Enter);
  Press(Key::Space);
  EXPECT_EQ(clicks, (std::vector<std::string>{"E", "E"}));
  EXPECT_EQ(services.Events().PressedObject(UiShortcut::kPointerId), nullptr) << "the tap was released";
  clicks.clear();
  // A picture laid over E takes the tap: E is not pressed, and neither is anything else.
  SceneObject* cover = MakeImage(scene(), canvas, "Cover", {0, -120}, {260, 200});
  engine.RunFrames(1);
  Press(Key::Enter);
  EXPECT_TRUE(clicks.empty());
  cover->SetActive(false);
  Press(Key::Escape);
  EXPECT_EQ(clicks, (std::vector<std::string>{"Back"})) << "Escape is always the shortcuts'";
}

TEST_F(UiFocusGroupTest, TheMarkerStandsInTheFocusedButtonAndGoesWithTheFocus) {
  SceneObject* marker = group->Marker.Get();
  group->Focus(buttons[2]);
  EXPECT_TRUE(marker->ActiveSelf());
  EXPECT_EQ(marker->Node().Parent(), &buttons[2]->GetObject().Node());
  EXPECT_EQ(buttons[2]->GetObject().Node().Children().back(), &marker->Node()) << "drawn over the button";
  Press(Key::Left);
  EXPECT_EQ(marker->Node().Parent(), &buttons[1]->GetObject().Node());
  group->Focus(nullptr);
  EXPECT_FALSE(marker->ActiveSelf());
  EXPECT_EQ(marker->Node().Parent(), &group->GetObject().Node());
  // A hidden group lets go of its focus; the arrows go to no hidden group.
  group->Focus(buttons[0]);
  group->GetObject().SetActive(false);
  EXPECT_EQ(group->Focused(), nullptr);
  Press(Key::Right);
  EXPECT_EQ(group->Focused(), nullptr);
}

}  // namespace
