/*
 * Follows text from a font file to the quads of a frame: a font is opened from a list of
 * candidates, its glyphs are drawn into pages on first use, marked-up text is placed in a box, and
 * a scene's labels and images become a draw list. The drawing tests build a small scene, run the
 * engine's layout into a list of elements and pass that list to BuildUiDrawList. Tests that draw
 * need the default font to be installed; those that count cached glyphs open a font of their own.
 * In laid-out text y grows upwards, so a lower line has smaller values.
 */
#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/app/Engine.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiDraw.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"
#include "support/FileFaults.h"
#include "support/LogCapture.h"
#include "support/TempFiles.h"
#include "support/UiTree.h"

using namespace platform;

namespace {

// Returns a reference to the font that Font::Default hands out; the caller does not own it. Tests
// that count cached glyphs do not use it for that, since glyphs drawn elsewhere would be counted
// too.
Font& TheFont() {
  Font* f = Font::Default();
  EXPECT_NE(f, nullptr) << "fonts-nanum is a dependency of the build (scripts/setup.sh)";
  return *f;
}

TEST(FontTest, MissingFontNamesEveryPathTried) {
  std::string error;
  auto font = Font::OpenFirst({"/no/such/NanumGothic.ttf", "/also/missing.ttf"}, &error);
  EXPECT_EQ(font, nullptr);
  EXPECT_NE(error.find("/no/such/NanumGothic.ttf"), std::string::npos) << error;
  EXPECT_NE(error.find("/also/missing.ttf"), std::string::npos) << error;
  // A file that is not a font is passed over for the next one.
  auto found = Font::OpenFirst({POISE_SOURCE_DIR "/CMakeLists.txt", TheFont().Path()}, &error);
  // The first candidate exists and can be read, so it is passed over for its contents and not for
  // being absent.
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Path(), TheFont().Path());
}

// What stands where a font should be is refused without blocking (a named pipe), said with
// its path, and the next candidate is used; a font cut to a third of its length opens in
// FreeType but draws nothing, and is refused too.
TEST(FontTest, AFontFileThatCannotDrawIsRefusedAloudAndTheNextOneUsed) {
  testsupport::TempDir dir;
  const std::string good = TheFont().Path();
  const std::string whole = testsupport::ReadFile(good);
  // Guards the last case below: a third of the font is then at least 1000 bytes, so what is tried
  // is a font cut short and not a nearly empty file.
  ASSERT_GT(whole.size(), 3000u);
  // plant puts the fault at the path it is given, and says is a part of the expected refusal. An
  // absent candidate is ordinary, so it is passed over in silence. The last case writes through
  // dir by file name alone, which gives the same path because the file lies directly in dir.
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> plant;
    const char* says;  // null: nothing said (a candidate that is not there)
  } cases[] = {
      {"missing", [](const auto&) {}, nullptr},
      {"folder", [](const auto& f) { testsupport::PlantFileFault(f, testsupport::FileFaultKind::Folder); }, "a folder"},
      {"fifo", [](const auto& f) { testsupport::PlantFileFault(f, testsupport::FileFaultKind::Fifo); }, "named pipe"},
      {"device", [](const auto& f) { testsupport::PlantFileFault(f, testsupport::FileFaultKind::DeviceLink); }, "device"},
      {"empty", [](const auto& f) { testsupport::PlantFileFault(f, testsupport::FileFaultKind::Empty); }, "not a scalable font"},
      {"garbage", [](const auto& f) { testsupport::PlantFileFault(f, testsupport::FileFaultKind::Garbage); }, "not a scalable font"},
      {"a third", [&](const auto& f) { dir.Write(f.filename().string(), whole.substr(0, whole.size() / 3)); }, "cut off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A path of its own for each case, so a folder or pipe planted in one round is not in the way
    // of the next.
    const auto file = dir.Path() / (std::string("font-") + c.name + ".ttf");
    c.plant(file);
    poise_test::LogRecorder log;
    std::string error;
    // The faulty file stands first, so getting the good font back shows that the fault was met and
    // passed over.
    auto font = Font::OpenFirst({file.string(), good}, &error);
    ASSERT_NE(font, nullptr) << error;
    EXPECT_EQ(font->Path(), good);
    const GlyphInfo& g = font->Glyph(U'A', 24);
    EXPECT_GT(g.width, 0) << "the font in use draws";
    if (c.says) {
      EXPECT_EQ(log.CountContaining("[Font] refused " + file.string()), 1);
      EXPECT_EQ(log.CountContaining(c.says), 1);
    } else {
      EXPECT_EQ(log.CountContaining("[Font]"), 0);
    }
  }
}

TEST(FontTest, CandidatesHonourTheOverrideAndTheXdgDataDirs) {
  setenv("POISE_FONT", "/opt/fonts/Mine.ttf", 1);
  setenv("XDG_DATA_DIRS", "/a:/b", 1);
  setenv("XDG_DATA_HOME", "/home/me/.local/share", 1);
  auto paths = Font::CandidatePaths();
  // Unset before the first check, because a failing ASSERT leaves the test at once and would leave
  // the variables set for the tests after it.
  unsetenv("POISE_FONT");
  unsetenv("XDG_DATA_DIRS");
  unsetenv("XDG_DATA_HOME");
  ASSERT_GE(paths.size(), 3u);
  EXPECT_EQ(paths[0], "/opt/fonts/Mine.ttf");
  EXPECT_EQ(paths[1], "/home/me/.local/share/fonts/truetype/nanum/NanumGothic.ttf");
  // /b is the second folder of the list and NanumBarunGothic the second name in a folder, so
  // finding this path shows that the list is split at the colon and that later folders get both
  // names.
  EXPECT_NE(std::find(paths.begin(), paths.end(), "/b/fonts/truetype/nanum/NanumBarunGothic.ttf"), paths.end());
}

TEST(FontTest, GlyphsAreRasterisedOnFirstUseAndThenReused) {
  std::string error;
  auto font = Font::OpenFirst({TheFont().Path()}, &error);
  ASSERT_NE(font, nullptr) << error;
  EXPECT_EQ(font->CachedGlyphCount(), 0u);
  EXPECT_TRUE(font->Pages().empty()) << "nothing is baked ahead";
  const GlyphInfo& ga = font->Glyph(U'한', 32);
  ASSERT_GE(ga.page, 0);
  EXPECT_GT(ga.width, 10);
  EXPECT_GT(ga.advance, 20);
  uint64_t version = font->Pages()[0].version;
  const GlyphInfo& again = font->Glyph(U'한', 32);
  // The same address means that the entry was found and not made again; the unchanged page version
  // says the same of the pixels.
  EXPECT_EQ(&again, &ga);
  EXPECT_EQ(font->Pages()[0].version, version) << "a cached glyph is not drawn again";
  // Rarely used syllables work the same; a size is a glyph of its own.
  font->Glyph(U'뷁', 32);
  font->Glyph(U'한', 48);
  // The three are 한 at 32, 뷁 at 32 and 한 at 48; asking for the first one twice added nothing.
  EXPECT_EQ(font->CachedGlyphCount(), 3u);
  const GlyphInfo& space = font->Glyph(U' ', 32);
  // Page -1 marks a glyph without pixels. It still has an advance, so it moves the pen although
  // there is nothing to draw.
  EXPECT_EQ(space.page, -1);
  EXPECT_GT(space.advance, 0);
  // Glyph pixels land in the page.
  const Font::Page& page = font->Pages()[static_cast<size_t>(ga.page)];
  // Counts the pixels above half strength inside the glyph's own rectangle, with rows kPageSize
  // apart. An empty rectangle, or one pointing at the wrong place, would hold too little ink.
  int ink = 0;
  for (int y = ga.y; y < ga.y + ga.height; ++y)
    for (int x = ga.x; x < ga.x + ga.width; ++x) ink += page.pixels[static_cast<size_t>(y) * Font::kPageSize + x] > 128;
  EXPECT_GT(ink, 30);
}

TEST(FontTest, AFullCacheIsDroppedAndRefilled) {
  std::string error;
  auto font = Font::OpenFirst({TheFont().Path()}, &error);
  ASSERT_NE(font, nullptr);
  // Big glyphs of many syllables run past the page limit.
  for (char32_t cp = 0xAC00; font->Pages().size() <= static_cast<size_t>(Font::kMaxPages); ++cp) font->Glyph(cp, 200);
  uint64_t gen = font->Generation();
  font->TrimIfFull();
  // Dropping the cache raises the generation by one, so code that kept glyph positions can tell
  // that they no longer hold.
  EXPECT_EQ(font->Generation(), gen + 1);
  EXPECT_EQ(font->CachedGlyphCount(), 0u);
  // 가 was the first glyph drawn in the loop and went with the rest, so this one is drawn afresh
  // into a new page.
  EXPECT_GE(font->Glyph(U'가', 200).page, 0);
}

// Lays text out at size 32 in white, by default in a box 400 wide and 200 high with its lower left
// corner at the origin. The limits in the tests below are measured from that box.
std::vector<PlacedGlyph> Layout(const std::string& text, TextAlign align, Vec2 boxMin = {0, 0},
                                Vec2 boxMax = {400, 200}) {
  std::vector<PlacedGlyph> out;
  LayoutText(TheFont(), ParseRichText(text, Color::White()), 32, boxMin, boxMax, align, out);
  return out;
}

TEST(TextLayoutTest, AlignmentPlacesTheBlockInsideTheBox) {
  struct Case {
    TextAlign align;
    int col, row;  // -1 left/lower, 0 centre, 1 right/upper
  };
  const Case cases[] = {{TextAlign::UpperLeft, -1, 1},   {TextAlign::MiddleCenter, 0, 0},
                        {TextAlign::LowerRight, 1, -1},  {TextAlign::UpperRight, 1, 1},
                        {TextAlign::LowerLeft, -1, -1}, {TextAlign::MiddleLeft, -1, 0}};
  for (const Case& c : cases) {
    auto g = Layout("균형", c.align);
    ASSERT_EQ(g.size(), 2u);
    // On a single line the first and last glyph give the horizontal extent, but either one may
    // reach higher or lower, so the vertical extent takes both.
    float left = g.front().min.x, right = g.back().max.x;
    float bottom = std::min(g[0].min.y, g[1].min.y), top = std::max(g[0].max.y, g[1].max.y);
    std::string what = "alignment " + std::to_string(static_cast<int>(c.align));
    // The limits leave some room because they are compared with the glyphs' bitmaps, which do not
    // fill their line: 8 pixels from a side, so 392 of 400 at the right, and 30 from the top or
    // bottom, so 170 of 200 at the top.
    if (c.col < 0) {
      EXPECT_LT(left, 8) << what;
    }
    if (c.col > 0) {
      EXPECT_GT(right, 392) << what;
    }
    if (c.col == 0) {
      EXPECT_NEAR((left + right) / 2, 200, 4) << what;
    }
    if (c.row > 0) {
      EXPECT_GT(top, 170) << what;
    }
    if (c.row < 0) {
      EXPECT_LT(bottom, 30) << what;
    }
    if (c.row == 0) {
      EXPECT_NEAR((top + bottom) / 2, 100, 8) << what;
    }
  }
}

TEST(TextLayoutTest, LinesBreakAtNewlinesAndAtSpacesWhenTooWide) {
  auto two = Layout("위\n아래", TextAlign::UpperLeft);
  // One glyph on the first line and two on the second; the newline itself places none.
  ASSERT_EQ(two.size(), 3u);
  EXPECT_GT(two[0].min.y, two[1].max.y) << "the second line is below the first";
  EXPECT_NEAR(two[0].min.x, two[1].min.x, 3) << "both lines start at the left";
  // Too wide for a 150-pixel box: breaks at the space, keeping words whole.
  auto wrapped = Layout("균형을 맞춰 보세요", TextAlign::UpperLeft, {0, 0}, {150, 200});
  // Eight syllables and two spaces give eight glyphs, as spaces are not placed. Indices 0 to 2 are
  // therefore 균형을, and 3 is 맞.
  ASSERT_EQ(wrapped.size(), 8u);
  EXPECT_GT(wrapped[0].min.y, wrapped[3].max.y) << "맞 starts the second line";
  // The space at the break takes no room on the new line, or 맞 would stand further in.
  EXPECT_NEAR(wrapped[3].min.x, wrapped[0].min.x, 3);
  for (auto& g : wrapped) EXPECT_LE(g.max.x, 152);
}

// Latin text is kerned as the font says: a pair the font pulls together ("AV", "To") stands
// closer than the glyphs' advances alone would put it, and a pair without kerning, Hangul
// or a space, stands exactly at the advance.
TEST(TextLayoutTest, LatinPairsAreKernedAndOthersAreNot) {
  struct Case {
    const char* pair;
    bool closer;
  };
  const Case cases[] = {{"AV", true}, {"To", true}, {"Ty", true}, {"균형", false}, {"HH", false}};
  Font& font = TheFont();
  for (const Case& c : cases) {
    auto g = Layout(c.pair, TextAlign::UpperLeft);
    ASSERT_EQ(g.size(), 2u) << c.pair;
    std::vector<char32_t> cps;
    DecodeUtf8(c.pair, cps);
    const GlyphInfo& first = font.Glyph(cps[0], 32);
    const GlyphInfo& second = font.Glyph(cps[1], 32);
    // Pen of the second glyph, from where its bitmap starts.
    const float pen0 = g[0].min.x - static_cast<float>(first.left);
    const float pen1 = g[1].min.x - static_cast<float>(second.left);
    if (c.closer) {
      EXPECT_LT(pen1 - pen0, first.advance) << c.pair;
      // Asks the font as well, so the smaller distance is put down to its kerning and not to some
      // other shift in the layout.
      EXPECT_LT(font.Kerning(cps[0], cps[1], 32), 0) << c.pair;
    } else {
      EXPECT_EQ(pen1 - pen0, first.advance) << c.pair;
    }
  }
}

TEST(TextLayoutTest, ColoursFollowTheRuns) {
  auto g = Layout("a<color=#ff0000>b</color>c", TextAlign::UpperLeft);
  // The tags place no glyphs, so three letters remain. After the closing tag the colour returns to
  // white, the base colour that Layout passes in.
  ASSERT_EQ(g.size(), 3u);
  EXPECT_EQ(g[0].color, Color::White());
  EXPECT_EQ(g[1].color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(g[2].color, Color::White());
}

TEST(UiDrawTest, DisabledButtonDimsItsContentAndTextIsSkippedWithoutAFont) {
  Engine engine;
  Scene& scene = engine.ActiveScene();
  SceneObject* canvas = poise_test::MakeCanvas(scene);
  SceneObject* b = poise_test::MakeImage(scene, canvas, "Button", {0, 0}, {200, 80});
  auto* button = b->AddComponent<UiButton>();
  // The image starts in the button's normal colour, so a different colour in its quad can only
  // come from the disabled state.
  b->GetComponent<UiImage>()->Tint = {0.2f, 0.4f, 0.8f, 1};
  button->NormalColor = {0.2f, 0.4f, 0.8f, 1};
  SceneObject* icon = poise_test::MakeImage(scene, b, "Icon", {-60, 0}, {40, 40});
  // The label is a child of the button, as the icon is; being disabled reaches both through that
  // parent.
  SceneObject* label = poise_test::MakeRect(scene, b, "Label", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
  label->AddComponent<UiText>()->Text = "다시";
  engine.RunFrames(1);
  button->SetInteractable(false);

  std::vector<UiElement> order;
  // Runs the layout by hand for a screen of 720 by 1280 to get the elements that BuildUiDrawList
  // works from; the same list is used again below without a font.
  scene.GetEngine().Layout().Run(scene, {720, 1280}, &order);
  UiDrawList list;
  BuildUiDrawList(order, &TheFont(), list);
  // Parents come before their children, and children in the order they were made: the button is
  // quad 0, the icon 1, and the two syllables of the label 2 and 3.
  ASSERT_GE(list.quads.size(), 4u);  // button, icon, two glyphs
  EXPECT_EQ(list.quads[0].color, button->DisabledColor) << "the button's own image shows the disabled colour";
  EXPECT_FLOAT_EQ(list.quads[1].color.a, kDimmedAlpha) << "its icon is dimmed";
  EXPECT_FLOAT_EQ(list.quads[2].color.a, kDimmedAlpha) << "and its label";
  EXPECT_GE(list.quads[2].glyphPage, 0);
  (void)icon;

  UiDrawList noFont;
  BuildUiDrawList(order, nullptr, noFont);
  EXPECT_EQ(noFont.quads.size(), 2u) << "the images are still drawn";
  // Labels are counted here, not glyphs: the text has two syllables but counts as one.
  EXPECT_EQ(noFont.skippedTexts, 1);
}

}  // namespace

namespace {

TEST(UiDrawTest, AuthoredFontSizesOutsideReasonStayHarmless) {
  Engine engine;
  Scene& scene = engine.ActiveScene();
  SceneObject* canvas = poise_test::MakeCanvas(scene);
  SceneObject* label = poise_test::MakeRect(scene, canvas, "Label", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
  auto* text = label->AddComponent<UiText>();
  text->Text = "가";
  struct Case {
    float size;
    bool drawn;
  };
  // A size that is not a number, negative or zero draws nothing. A huge or infinite one is cut to
  // the largest size and still drawn.
  const Case cases[] = {{std::numeric_limits<float>::quiet_NaN(), false}, {-12, false}, {0, false},
                        {1e30f, true}, {std::numeric_limits<float>::infinity(), true}, {24, true}};
  for (const Case& c : cases) {
    text->FontSize = c.size;
    std::vector<UiElement> order;
    scene.GetEngine().Layout().Run(scene, {720, 1280}, &order);
    UiDrawList list;
    BuildUiDrawList(order, &TheFont(), list);
    EXPECT_EQ(!list.quads.empty(), c.drawn) << c.size;
    // Corners 0 and 2 lie opposite each other, so their difference in y is the height of the quad.
    // A glyph's bitmap need not match the font size exactly, so the limit of 600 leaves 88 pixels
    // above the clamp.
    for (const UiQuad& q : list.quads) EXPECT_LE(q.pos[2].y - q.pos[0].y, 600) << "clamped to 512 pixels";
  }
}

}  // namespace

namespace {

// The frame services keep each label's layout: a label is laid out again when anything it
// is made of changes, and what is drawn is always what a fresh layout gives.
TEST(UiDrawTest, AKeptLayoutIsTheFreshOneAndIsMadeAgainOnlyWhenTheLabelChanges) {
  Engine engine;
  Scene& scene = engine.ActiveScene();
  SceneObject* canvas = poise_test::MakeCanvas(scene);
  SceneObject* a = poise_test::MakeRect(scene, canvas, "A", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
  SceneObject* b = poise_test::MakeRect(scene, canvas, "B", {0, 0}, {0, 0}, {0, 0}, {40, 40}, {300, 120});
  auto* ta = a->AddComponent<UiText>();
  ta->Text = "점수 <color=#ffd54a>87</color>점";
  auto* tb = b->AddComponent<UiText>();
  tb->Text = "균형을 맞춰 보세요";
  tb->FontSize = 24;
  TextLayoutCache cache;
  // Lays the scene out and builds its quads, with the cache given or, for null, with none. The run
  // without a cache is the yardstick the kept layouts are held against.
  auto quadsOf = [&](TextLayoutCache* with) {
    std::vector<UiElement> order;
    scene.GetEngine().Layout().Run(scene, {720, 1280}, &order);
    UiDrawList list;
    BuildUiDrawList(order, &TheFont(), list, with);
    return list.quads;
  };
  // Compares floats exactly, with no tolerance: a kept layout has to give the very same values as
  // a fresh one, not nearly the same.
  auto same = [](const std::vector<UiQuad>& x, const std::vector<UiQuad>& y) {
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i)
      for (int k = 0; k < 4; ++k)
        if (!(x[i].pos[k] == y[i].pos[k]) || !(x[i].uv[k] == y[i].uv[k]) || !(x[i].color == y[i].color) ||
            x[i].glyphPage != y[i].glyphPage)
          return false;
    return true;
  };
  ASSERT_TRUE(same(quadsOf(&cache), quadsOf(nullptr)));
  // One miss for each of the two labels, whose first layout had to be made.
  EXPECT_EQ(cache.Misses(), 2u);
  EXPECT_TRUE(same(quadsOf(&cache), quadsOf(nullptr)));
  EXPECT_EQ(cache.Misses(), 2u) << "nothing changed: nothing laid out";

  struct Change {
    const char* name;
    std::function<void()> apply;
  };
  // The changes pile up, each applied on top of those before it. The mark-up flag is turned on ta
  // because its text has tags to show; tb has none, so there the picture would stay the same.
  const Change changes[] = {
      {"the text", [&] { tb->Text = "다음"; }},
      {"the colour", [&] { tb->Tint = {1, 0, 0, 1}; }},
      {"the size", [&] { tb->FontSize = 30; }},
      {"the alignment", [&] { tb->Alignment = TextAlign::UpperLeft; }},
      {"the mark-up flag", [&] { ta->RichText = false; }},
      {"the box", [&] { b->GetComponent<UiRect>()->Size = {120, 300}; }},
      {"the canvas scale (another screen)", [&] { canvas->GetComponent<UiCanvas>()->ReferenceResolution = {360, 640}; }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    const std::vector<UiQuad> before = quadsOf(&cache);
    // Read after the cache has been brought up to date by the line above, so any rise from here on
    // is due to the change.
    const uint64_t misses = cache.Misses();
    c.apply();
    const std::vector<UiQuad> kept = quadsOf(&cache);
    // Asks for more misses and not for exactly one, because a change such as the canvas scale
    // concerns both labels.
    EXPECT_GT(cache.Misses(), misses);
    EXPECT_FALSE(same(kept, before)) << "the change shows";
    EXPECT_TRUE(same(kept, quadsOf(nullptr)));
  }
  // A label no longer drawn is forgotten.
  b->SetActive(false);
  // Built for its effect on the cache: B is no longer among the elements drawn, so its entry goes,
  // and the one left is A's.
  quadsOf(&cache);
  EXPECT_EQ(cache.Size(), 1u);
}

}  // namespace
