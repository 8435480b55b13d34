// Keys authored on the UI: a key press taps its button at the centre through the same
// hit-test and dispatch as a finger, or asks to quit, and only where a tap would land.
// Presses go in through the keyboard queue and the frame services' input step.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/app/Engine.h"
#include "platform/app/FrameServices.h"
#include "platform/input/Keys.h"
#include "platform/resources/Json.h"
#include "platform/resources/ObjectBuilder.h"
#include "platform/ui/UiShortcut.h"
#include "support/LogCapture.h"
#include "support/UiTree.h"

using namespace platform;
using poise_test::MakeCanvas;
using poise_test::MakeImage;

namespace {

class UiShortcutTest : public ::testing::Test {
 protected:
  UiShortcutTest() : services(engine) { canvas = MakeCanvas(scene()); }
  Scene& scene() { return engine.ActiveScene(); }
  // A button that counts its clicks, with a shortcut for `keys`.
  UiButton* Button(const std::string& name, Vec2 pos, std::vector<Key> keys) {
    SceneObject* o = MakeImage(scene(), canvas, name, pos, {200, 100});
    auto* b = o->AddComponent<UiButton>();
    b->OnClick().Add([this, name] { clicks.push_back(name); });
    o->AddComponent<UiShortcut>()->Keys = std::move(keys);
    return b;
  }
  void Press(Key key) {
    Keyboard::Push(key);
    engine.RunFrames(1);
  }

  Engine engine;
  FrameServices services;
  SceneObject* canvas;
  std::vector<std::string> clicks;
};

TEST_F(UiShortcutTest, AKeyPressesTheButtonThatListsItAsATapWould) {
  UiButton* ok = Button("OK", {0, 0}, {Key::Enter, Key::Space});
  Button("Back", {0, 300}, {Key::Escape});
  Press(Key::Enter);
  Press(Key::Space);
  Press(Key::Escape);
  EXPECT_EQ(clicks, (std::vector<std::string>{"OK", "OK", "Back"}));
  EXPECT_FALSE(ok->IsPressed()) << "the tap was released";
  EXPECT_EQ(services.Events().PressedObject(UiShortcut::kPointerId), nullptr);
  EXPECT_FALSE(engine.QuitRequested());
}

// Whatever a tap at the button's centre would not reach, the key does not press.
TEST_F(UiShortcutTest, AHiddenCoveredOrDisabledButtonIsNotPressed) {
  struct Case {
    const char* name;
    void (*arrange)(UiButton& button, SceneObject& cover);
    bool pressed;
  } cases[] = {
      {"shown", [](UiButton&, SceneObject&) {}, true},
      {"hidden", [](UiButton& b, SceneObject&) { b.GetObject().SetActive(false); }, false},
      {"covered", [](UiButton&, SceneObject& c) { c.SetActive(true); }, false},
      {"under a picture that takes no taps",
       [](UiButton&, SceneObject& c) {
         c.SetActive(true);
         c.GetComponent<UiImage>()->RaycastTarget = false;
       },
       true},
      {"not interactable", [](UiButton& b, SceneObject&) { b.SetInteractable(false); }, false},
      {"shortcut switched off", [](UiButton& b, SceneObject&) { b.GetComponent<UiShortcut>()->SetEnabled(false); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiButton* button = Button("Start", {0, 0}, {Key::Enter});
    // A cover over the button's centre only, drawn above it.
    SceneObject* cover = MakeImage(scene(), canvas, "Cover", {0, 0}, {40, 40});
    cover->SetActive(false);
    c.arrange(*button, *cover);
    clicks.clear();
    Press(Key::Enter);
    EXPECT_EQ(clicks.size(), c.pressed ? 1u : 0u);
    scene().Destroy(&button->GetObject());
    scene().Destroy(cover);
    engine.RunFrames(1);
  }
}

// Two buttons for the same key: the one drawn on top takes the press, and only it.
TEST_F(UiShortcutTest, APressActsOnceOnTheTopmostShortcut) {
  UiButton* below = Button("Below", {0, 0}, {Key::Enter});
  Button("Above", {0, 300}, {Key::Enter});
  Press(Key::Enter);
  EXPECT_EQ(clicks, (std::vector<std::string>{"Above"}));
  below->GetObject().Node().SetAsLastSibling();
  Press(Key::Enter);
  EXPECT_EQ(clicks, (std::vector<std::string>{"Above", "Below"}));
}

TEST_F(UiShortcutTest, AQuitShortcutQuitsWhileItsScreenShowsUncovered) {
  SceneObject* screen = MakeImage(scene(), canvas, "Screen", {0, 0}, {720, 1280});
  screen->GetComponent<UiImage>()->RaycastTarget = false;
  auto* quit = screen->AddComponent<UiShortcut>();
  quit->Keys = {Key::Escape};
  quit->Action = ShortcutAction::Quit;
  // A button of the screen under its centre is the screen's own: it does not stop the quit.
  SceneObject* own = MakeImage(scene(), screen, "Own", {0, 0}, {100, 100});
  own->AddComponent<UiButton>();
  SceneObject* cover = MakeImage(scene(), canvas, "Cover", {0, 0}, {720, 1280});

  Press(Key::Escape);
  EXPECT_FALSE(engine.QuitRequested()) << "covered";
  cover->SetActive(false);
  screen->SetActive(false);
  Press(Key::Escape);
  EXPECT_FALSE(engine.QuitRequested()) << "hidden";
  Press(Key::Enter);
  screen->SetActive(true);
  Press(Key::Enter);
  EXPECT_FALSE(engine.QuitRequested()) << "a key it does not list";
  Press(Key::Escape);
  EXPECT_TRUE(engine.QuitRequested());
}

TEST(UiShortcutContentTest, KeysAndActionsAreReadByNameAndAWrongOneNamesItsField) {
  struct Case {
    const char* fields;
    const char* error;
  } cases[] = {
      {R"("Keys": ["Enter", "Space"])", ""},
      {R"("Keys": ["Escape"], "Action": "Quit")", ""},
      {R"("Keys": ["Enter", "Return"])", "root.components[0].Keys[1]: \"Return\" is not a value of"},
      {R"("Keys": ["Escape"], "Action": "Close")", "root.components[0].Action: \"Close\" is not a value of"},
      {R"("Keys": "Enter")", "root.components[0].Keys: "},
  };
  Engine engine;
  for (const Case& c : cases) {
    std::string text = std::string(R"({"name": "b", "components": [{"type": "UiShortcut", )") + c.fields + "}]}";
    std::vector<ContentError> errors;
    LoadContext ctx("shortcut.json", &errors);
    poise_test::ErrorLines quiet;
    auto json = ParseJson(text, ctx);
    ASSERT_TRUE(json) << text;
    SceneObject* o = BuildObject(engine.ActiveScene(), *json, ctx, nullptr, "root");
    ctx.ResolveDeferred();
    if (c.error[0] == '\0') {
      EXPECT_TRUE(errors.empty()) << c.fields << " gave: " << (errors.empty() ? "" : errors[0].Line());
      ASSERT_NE(o->GetComponent<UiShortcut>(), nullptr);
      EXPECT_FALSE(o->GetComponent<UiShortcut>()->Keys.empty());
      continue;
    }
    ASSERT_EQ(errors.size(), 1u) << c.fields;
    EXPECT_NE(errors[0].Line().find(c.error), std::string::npos) << c.fields << " gave: " << errors[0].Line();
    EXPECT_NE(errors[0].Line().find("shortcut.json"), std::string::npos) << errors[0].Line();
  }
}

}  // namespace
