/*
 * Follows pointers from scripted or pushed touches, through the hit test, to the components that
 * receive them. Probes write what they hear into one shared log, and the tests compare the whole
 * log, so a missing, extra or misplaced event fails. Touches are queued first and take effect as
 * frames are run, with each wait in a script leaving the rest for a later frame. Elements need a
 * frame after they are made, so that they are laid out before the first touch. The later tests put
 * a button in the way and count its clicks.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/app/Engine.h"
#include "platform/app/FrameServices.h"
#include "platform/input/Input.h"
#include "platform/ui/UiEvents.h"
#include "support/UiTree.h"

using namespace platform;
using poise_test::MakeCanvas;
using poise_test::MakeImage;

namespace {

// Records the pointer events it gets as "Name.Kind@x,y".
class PointerProbe : public Component {
 public:
  // Must be set before the first event, as it is used without a check. The fixture's Probe does
  // so.
  std::vector<std::string>* log = nullptr;
  // The answer given to every event. False on a press lets it go on to an ancestor.
  bool consume = true;
  bool OnPointerDown(const PointerEvent& e) override { return Note("Down", e); }
  // A cancelled press arrives through the same call as a release, and only the event's kind tells
  // them apart.
  bool OnPointerUp(const PointerEvent& e) override {
    return Note(e.kind == PointerEvent::Kind::Cancel ? "Cancel" : "Up", e);
  }
  bool OnPointerDrag(const PointerEvent& e) override { return Note("Drag", e); }

 private:
  bool Note(const char* kind, const PointerEvent& e) {
    // The casts drop the fraction, so the log reads "A.Down@360,640" and not a float with its six
    // decimals.
    log->push_back(GetObject().Name() + "." + kind + "@" + std::to_string(static_cast<int>(e.position.x)) + "," +
                   std::to_string(static_cast<int>(e.position.y)));
    return consume;
  }
};

class UiPointerTest : public ::testing::Test {
 protected:
  // The services are built on the engine, so the engine must stay declared before them.
  UiPointerTest() : services(engine) { canvas = MakeCanvas(scene()); }
  Scene& scene() { return engine.ActiveScene(); }
  PointerProbe* Probe(SceneObject* o) {
    auto* p = o->AddComponent<PointerProbe>();
    p->log = &log;
    return p;
  }
  // Lays the scene out afresh before testing, so a change made just before counts without a frame
  // being run.
  SceneObject* HitAt(Vec2 p) {
    std::vector<UiElement> order;
    engine.Layout().Run(scene(), {720, 1280}, &order);
    return UiEvents::HitTest(order, p);
  }
  void Frames(int n) { engine.RunFrames(n); }

  Engine engine;
  FrameServices services;
  SceneObject* canvas;
  std::vector<std::string> log;
};

TEST_F(UiPointerTest, HitTestingFollowsSiblingOrderAndVisibility) {
  SceneObject* a = MakeImage(scene(), canvas, "A", {0, 0}, {200, 200});
  SceneObject* b = MakeImage(scene(), canvas, "B", {50, 0}, {200, 200});
  SceneObject* aChild = MakeImage(scene(), a, "AChild", {-60, 0}, {40, 40});
  SceneObject* label = poise_test::MakeRect(scene(), canvas, "Label", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0},
                                            {300, 300});
  // The label is the last sibling and covers all three test points, so it would win each time if
  // text could be hit.
  label->AddComponent<UiText>()->Text = "a label over everything";
  // A covers x 260 to 460 and B 310 to 510, so 380 lies in both and 270 in A alone. The child's
  // centre is at 360 - 60 = 300, left of B's edge.
  const Vec2 overlap{380, 640}, onlyA{270, 640}, childSpot{300, 640};
  struct Step {
    const char* what;
    std::function<void()> change;
    Vec2 at;
    SceneObject* expected;
  };
  // The steps build on each other: each one starts from the state the one before left, so their
  // order matters.
  const Step steps[] = {
      {"the later sibling is on top", [] {}, overlap, b},
      {"outside B the one below is hit", [] {}, onlyA, a},
      {"a child is drawn over its parent", [] {}, childSpot, aChild},
      {"a hidden element is not hit", [&] { b->SetActive(false); }, overlap, a},
      {"neither is its subtree", [&] { a->SetActive(false); }, childSpot, nullptr},
      {"moved to the back, B is under A", [&] {
         a->SetActive(true);
         b->SetActive(true);
         b->Node().SetSiblingIndex(0);
       }, overlap, a},
      {"an image that is no raycast target lets pointers through", [&] {
         // A is still in front of B here, after the step before, so the hit must pass through A to
         // reach B.
         a->GetComponent<UiImage>()->RaycastTarget = false;
       }, overlap, b},
      {"a disabled image is not hit either", [&] { b->GetComponent<UiImage>()->SetEnabled(false); }, overlap, nullptr},
  };
  for (const Step& s : steps) {
    s.change();
    EXPECT_EQ(HitAt(s.at), s.expected) << s.what;
  }
}

TEST_F(UiPointerTest, DragsAndReleaseGoToTheElementThatGotThePress) {
  SceneObject* a = MakeImage(scene(), canvas, "A", {0, 0}, {100, 100});
  SceneObject* b = MakeImage(scene(), canvas, "B", {200, 0}, {100, 100});
  Probe(a);
  Probe(b);
  Frames(1);
  // The release point (560, 640) is the middle of B, so B would show up in the log if the pointer
  // were tested again after the press.
  services.Script().Down(0, {360, 640}).Wait(1).MoveTo(0, {500, 650}).MoveTo(0, {560, 640}).Wait(1).Up(0, {560, 640});
  Frames(4);
  EXPECT_EQ(log, (std::vector<std::string>{"A.Down@360,640", "A.Drag@560,640", "A.Up@560,640"}))
      << "two moves in one frame are one drag; B under the finger hears nothing";
}

TEST_F(UiPointerTest, PressBubblesToTheNearestAncestorThatConsumesIt) {
  SceneObject* panel = MakeImage(scene(), canvas, "Panel", {0, 0}, {300, 300});
  SceneObject* icon = MakeImage(scene(), panel, "Icon", {0, 0}, {50, 50});
  Probe(panel);
  // The icon hears the press first and declines it.
  Probe(icon)->consume = false;
  Frames(1);
  services.Script().Tap({360, 640});
  Frames(3);
  // The release goes straight to the panel: the icon declined the press and so hears nothing more
  // of it.
  EXPECT_EQ(log, (std::vector<std::string>{"Icon.Down@360,640", "Panel.Down@360,640", "Panel.Up@360,640"}));
}

TEST_F(UiPointerTest, HiddenElementsReceiveNoPointers) {
  SceneObject* a = MakeImage(scene(), canvas, "A", {0, 0}, {100, 100});
  Probe(a);
  Frames(1);
  services.Script().Down(0, {360, 640}).Wait(1).MoveTo(0, {370, 640}).Wait(1).Up(0);
  // One frame delivers the press alone, as the wait holds back the move. The element can then be
  // hidden in between.
  Frames(1);
  a->SetActive(false);  // hidden while held
  Frames(3);
  // Neither the move nor the release arrives, and no cancel is sent in their place.
  EXPECT_EQ(log, (std::vector<std::string>{"A.Down@360,640"}));
  log.clear();
  services.Script().Tap({360, 640});
  Frames(3);
  EXPECT_TRUE(log.empty());
}

TEST_F(UiPointerTest, TwoFingersPressTwoElements) {
  SceneObject* a = MakeImage(scene(), canvas, "A", {-200, 0}, {100, 100});
  SceneObject* b = MakeImage(scene(), canvas, "B", {200, 0}, {100, 100});
  Probe(a);
  Probe(b);
  Frames(1);
  // The fingers are lifted in the opposite order, so each release must find its element by pointer
  // id. No position is given for them, and the log shows the place where each finger last was.
  services.Script().Down(0, {160, 640}).Down(1, {560, 640}).Wait(1).Up(1).Wait(1).Up(0);
  Frames(4);
  EXPECT_EQ(log, (std::vector<std::string>{"A.Down@160,640", "B.Down@560,640", "B.Up@560,640", "A.Up@160,640"}));
}

// Adds a button with a larger probed image behind it. An empty log then means that the button kept
// the press to itself, whether or not it clicked.
class ButtonTest : public UiPointerTest {
 protected:
  ButtonTest() {
    buttonObject = MakeImage(scene(), canvas, "Button", {0, 0}, {200, 100});
    button = buttonObject->AddComponent<UiButton>();
    button->OnClick().Add([this] { ++clicks; });
    SceneObject* under = MakeImage(scene(), canvas, "Under", {0, 0}, {400, 400});
    // Made after the button, the image would otherwise lie in front and take the taps.
    under->Node().SetSiblingIndex(0);
    Probe(under);
    Frames(1);
  }
  SceneObject* buttonObject;
  UiButton* button;
  int clicks = 0;
};

TEST_F(ButtonTest, TapClicksOnce) {
  services.Script().Tap({360, 640});
  Frames(3);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(log.empty()) << "the button took the press";
}

TEST_F(ButtonTest, NotInteractableIgnoresClicksAndLooksDisabled) {
  button->SetInteractable(false);
  services.Script().Tap({360, 640});
  Frames(3);
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(log.empty()) << "a disabled button still covers what is under it";
  // The state shows in the image's tint, which changes as soon as the flag is set, without a
  // frame.
  EXPECT_EQ(buttonObject->GetComponent<UiImage>()->Tint, button->DisabledColor);
  // A click made from code is refused as well, not only one from a pointer.
  button->SimulateClick();
  EXPECT_EQ(clicks, 0);
  button->SetInteractable(true);
  EXPECT_EQ(buttonObject->GetComponent<UiImage>()->Tint, button->NormalColor);
  services.Script().Tap({360, 640});
  Frames(3);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, ReleaseOutsideOrAfterDisablingCancelsTheClick) {
  // The button covers 260 to 460 by 590 to 690, so the finger leaves it before it is lifted at
  // (700, 100).
  services.Script().Down(0, {360, 640}).Wait(1).MoveTo(0, {700, 100}).Wait(1).Up(0);
  Frames(4);
  EXPECT_EQ(clicks, 0) << "released outside";
  // The longer wait keeps the release back, so the button can be disabled after the frame that
  // delivers the press.
  services.Script().Down(0, {360, 640}).Wait(2).Up(0);
  Frames(1);
  button->SetInteractable(false);
  Frames(3);
  EXPECT_EQ(clicks, 0) << "disabled while held";
}

// Alt-Tab in the middle of a press: the window cancels every touch. The press ends where the
// finger was, a held handle is let go there, and a pressed button does not click, even
// one in the corner that a cancel at the screen's origin would have landed on.
TEST_F(UiPointerTest, ACancelledPressEndsWhereTheFingerWasWithoutItsAction) {
  SceneObject* corner = poise_test::MakeRect(scene(), canvas, "Corner", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {200, 200});
  corner->AddComponent<UiImage>();
  auto* button = corner->AddComponent<UiButton>();
  int clicks = 0;
  button->OnClick().Add([&] { ++clicks; });
  SceneObject* handle = MakeImage(scene(), canvas, "Handle", {0, 0}, {100, 100});
  Probe(handle);
  Frames(1);
  services.Script().Down(0, {20, 20}).Down(1, {360, 640}).Wait(1).MoveTo(1, {380, 660});
  Frames(3);
  // Proves the button is really held before the cancel; without that, the missing click below
  // would mean nothing.
  EXPECT_EQ(corner->GetComponent<UiImage>()->Tint, button->PressedColor);
  // What the window sends when it loses the focus.
  Input::Push({TouchEvent::Kind::Cancel, 0, {}});
  // The cancels carry an empty position. The log below still gives (380, 660), the last place the
  // finger was.
  Input::Push({TouchEvent::Kind::Cancel, 1, {}});
  Frames(2);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(corner->GetComponent<UiImage>()->Tint, button->NormalColor) << "released";
  EXPECT_EQ(log, (std::vector<std::string>{"Handle.Down@360,640", "Handle.Drag@380,660", "Handle.Cancel@380,660"}));
  // Both touches must be gone from the input too, or a finger would seem to stay down after the
  // cancel.
  EXPECT_EQ(Input::TouchCount(), 0);
  services.Script().Tap({20, 20});
  Frames(3);
  EXPECT_EQ(clicks, 1) << "the next press clicks as usual";
}

TEST_F(ButtonTest, TurnedButtonIsHitOnlyInsideItsTurnedRectangle) {
  buttonObject->Node().SetLocalEulerAngles({0, 0, 90});  // now 100 wide, 200 tall
  // 90 above the centre: inside the turned button, which reaches up to 740, and outside the
  // unturned one, which ends at 690.
  services.Script().Tap({360, 730});
  Frames(3);
  EXPECT_EQ(clicks, 1);
  // 90 to the right: the unturned button reached 460, but the turned one ends at 410, so the tap
  // falls through to the image behind.
  services.Script().Tap({450, 640});
  Frames(3);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"Under.Down@450,640", "Under.Up@450,640"}));
}

}  // namespace
