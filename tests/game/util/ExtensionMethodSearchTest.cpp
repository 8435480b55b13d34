// Node searches over a real scene:
//
//   Canvas
//   ├─ Play_Btn
//   │   └─ Label
//   ├─ Popup            (hidden)
//   │   └─ Exit_Btn     (shown, under a hidden parent)
//   │       └─ Play_Btn
//   ├─ Help_Btn_Btn
//   ├─ 시작_Btn
//   └─ Label
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/app/Engine.h"
#include "support/LogCapture.h"
#include "util/ExtensionMethod.h"

using namespace platform;
using Quarvendo::Util::ExtensionMethod;

namespace {

// Builds one small scene for each test and runs the node searches over it, by whole name and by
// part of a name. SetUp keeps a pointer to each node, so results can be compared by identity even
// where two nodes share a name. The searches go depth first and include the start node, so the
// creation order in SetUp decides the expected order of results. The popup is hidden to tell
// active-only searches from full ones, and TearDown checks that nothing was logged.
class ExtensionMethodSearchTest : public ::testing::Test {
 protected:
  // Parents come before children because each call takes the parent's node. Siblings are expected
  // back in creation order, so swapping two calls here changes the expected lists.
  void SetUp() override {
    Scene& scene = engine.ActiveScene();
    canvas = &scene.CreateObject("Canvas")->Node();
    play = &scene.CreateObject("Play_Btn", canvas)->Node();
    playLabel = &scene.CreateObject("Label", play)->Node();
    SceneObject* popupObject = scene.CreateObject("Popup", canvas);
    popup = &popupObject->Node();
    exit = &scene.CreateObject("Exit_Btn", popup)->Node();
    nestedPlay = &scene.CreateObject("Play_Btn", exit)->Node();
    help = &scene.CreateObject("Help_Btn_Btn", canvas)->Node();
    start = &scene.CreateObject("\xEC\x8B\x9C\xEC\x9E\x91_Btn", canvas)->Node();
    lastLabel = &scene.CreateObject("Label", canvas)->Node();
    // Only the popup's own flag is cleared. Exit_Btn below it keeps its flag set, which the last
    // test relies on.
    popupObject->SetActive(false);
    engine.RunFrames(1);
  }
  void TearDown() override { EXPECT_TRUE(log.lines.empty()); }

  // Members are destroyed in reverse order, so the engine outlives the recorder. The node pointers
  // below belong to its scene and must not be used after it.
  Engine engine;
  poise_test::LogRecorder log;
  SceneNode *canvas, *play, *playLabel, *popup, *exit, *nestedPlay, *help, *start, *lastLabel;
};

TEST_F(ExtensionMethodSearchTest, ShearchChildWithFindsTheFirstDepthFirst) {
  // A null result means no match. Both function names are run on each row and must return the same
  // node.
  struct Case {
    SceneNode* from;
    std::u16string name;
    SceneNode* found;
  } cases[] = {
      {canvas, u"Canvas", canvas},       // the start node itself
      {canvas, u"Play_Btn", play},
      {canvas, u"Label", playLabel},     // deep in the first child before the later sibling
      {canvas, u"Exit_Btn", exit},       // hidden nodes are searched too
      {popup, u"Play_Btn", nestedPlay},
      {canvas, u"play_btn", nullptr},    // case-sensitive
      {canvas, u"Play", nullptr},        // whole names only
      {canvas, u"\uC2DC\uC791_Btn", start},
      {play, u"Exit_Btn", nullptr},      // only below the start node
      {canvas, u"", nullptr},
      {nullptr, u"Canvas", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.name));
    EXPECT_EQ(ExtensionMethod::ShearchChildWith(c.from, c.name), c.found);
    EXPECT_EQ(ExtensionMethod::GetChildWith(c.from, c.name), c.found);
  }
}

TEST_F(ExtensionMethodSearchTest, GetChildNamesReducesAndDeduplicates) {
  // The searched text is cut out of each matching name, wherever it occurs: "Help_Btn_Btn" without
  // "_Btn" gives "Help", and without "Btn" gives "Help__". Two nodes named Play_Btn give one
  // "Play". A name that is cut away completely stays in the list as an empty text.
  struct Case {
    std::u16string name;
    bool isActiveOnly;
    std::vector<std::u16string> names;
  } cases[] = {
      {u"_Btn", false, {u"Play", u"Exit", u"Help", u"\uC2DC\uC791"}},
      // The hidden popup hides its shown child and grandchild.
      {u"_Btn", true, {u"Play", u"Help", u"\uC2DC\uC791"}},
      {u"Btn", false, {u"Play_", u"Exit_", u"Help__", u"\uC2DC\uC791_"}},
      {u"Canvas", false, {u""}},
      {u"Popup", false, {u""}},
      {u"Popup", true, {}},
      {u"Nothing", false, {}},
      {u"", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.name) + (c.isActiveOnly ? " active only" : " all"));
    EXPECT_EQ(ExtensionMethod::GetChildNames(canvas, c.name, c.isActiveOnly), c.names);
  }
  EXPECT_TRUE(ExtensionMethod::GetChildNames(nullptr, u"_Btn", false).empty());
}

TEST_F(ExtensionMethodSearchTest, ShearchChildNamesWithAddsToWhatTheListHolds) {
  // "Exit" is already present, so it keeps its place and is not added again; new names go to the
  // end in search order.
  std::vector<std::u16string> list{u"Exit", u"Other"};
  ExtensionMethod::ShearchChildNamesWith(list, canvas, u"_Btn", false);
  EXPECT_EQ(list, (std::vector<std::u16string>{u"Exit", u"Other", u"Play", u"Help", u"\uC2DC\uC791"}));
}

TEST_F(ExtensionMethodSearchTest, GetChildsWithNameKeepsEveryExactMatch) {
  // Matches are nodes, not names, so both Play_Btn nodes are kept. Part of a name such as "_Btn"
  // finds nothing here, unlike in GetChildNames.
  struct Case {
    SceneNode* from;
    std::u16string name;
    bool isActiveOnly;
    std::vector<SceneNode*> found;
  } cases[] = {
      {canvas, u"Play_Btn", false, {play, nestedPlay}},
      {canvas, u"Play_Btn", true, {play}},
      {canvas, u"Label", true, {playLabel, lastLabel}},
      {canvas, u"Popup", false, {popup}},
      {canvas, u"Popup", true, {}},
      {popup, u"Play_Btn", true, {}},  // a hidden start node hides everything
      {popup, u"Play_Btn", false, {nestedPlay}},
      {canvas, u"_Btn", false, {}},
      {canvas, u"", false, {}},
      {nullptr, u"Label", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.name) + (c.isActiveOnly ? " active only" : " all"));
    EXPECT_EQ(ExtensionMethod::GetChildsWithName(c.from, c.name, c.isActiveOnly), c.found);
  }
  // The list starts with an unrelated node to show that matches are appended and earlier entries
  // stay.
  std::vector<SceneNode*> list{canvas};
  ExtensionMethod::ShearchChildsWithName(list, canvas, u"Label", false);
  EXPECT_EQ(list, (std::vector<SceneNode*>{canvas, playLabel, lastLabel}));
}

// "Active" is the object's own flag: a shown object under a hidden parent still counts
// when the search starts at it.
TEST_F(ExtensionMethodSearchTest, ActiveRuleUsesTheOwnFlag) {
  // These two checks make sure the scene really has a shown object under a hidden parent;
  // otherwise the searches below would prove nothing.
  ASSERT_TRUE(exit->Object().ActiveSelf());
  ASSERT_FALSE(exit->Object().ActiveInHierarchy());
  EXPECT_EQ(ExtensionMethod::GetChildsWithName(exit, u"Play_Btn", true), (std::vector<SceneNode*>{nestedPlay}));
  // The start node counts as a match itself, so "Exit" comes before "Play".
  EXPECT_EQ(ExtensionMethod::GetChildNames(exit, u"_Btn", true), (std::vector<std::u16string>{u"Exit", u"Play"}));
}

}  // namespace
