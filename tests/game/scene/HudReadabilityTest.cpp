// Every label a player must read, as the renderer draws it over the real game: the lobby
// and a stage being played, from a small phone to a landscape full-HD window. Each label
// is at least 14 points high for the screen's density (a screen's shorter side counts as
// 360 points, as on a phone), and its letters stand out from what is drawn behind them by
// at least 4.5:1 in relative luminance (the ratio for ordinary text). The labels of buttons
// that cannot be pressed yet are left out: they are meant to read as unavailable.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/core/Screen.h"
#include "platform/render/EglContext.h"
#include "platform/render/GlRenderer.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"
#include "tests/game/puzzle/PuzzleTestSupport.h"

using namespace puzzletest::paths;

namespace {

struct ScreenSize {
  int width, height;
  const char* name;
};
void PrintTo(const ScreenSize& s, std::ostream* os) { *os << s.name << " " << s.width << "x" << s.height; }

// Relative luminance of an sRGB colour (0..1 channels).
double Luminance(double r, double g, double b) {
  auto lin = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}
double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

class HudReadabilityTest : public ::testing::TestWithParam<ScreenSize> {
 protected:
  static void SetUpTestSuite() {
    setenv("LP_NATIVE_VECTOR_WIDTH", "128", 0);
    std::string error;
    context = platform::EglContext::Create(&error).release();
    ASSERT_NE(context, nullptr) << error;
    renderer = platform::GlRenderer::Create({.quality = platform::RenderQuality::Lean, .programCache = {}}, &error)
                   .release();
    ASSERT_NE(renderer, nullptr) << error;
  }
  static void TearDownTestSuite() {
    delete renderer;
    delete context;
    renderer = nullptr;
    context = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(renderer, nullptr);
    context->MakeCurrent();
    game = std::make_unique<puzzletest::PuzzleGame>();
    game->game.engine.GetScreen().SetSize(GetParam().width, GetParam().height);
  }
  void TearDown() override {
    game.reset();
  }

  std::shared_ptr<platform::Picture> Render() {
    game->services.SetRenderer(renderer);
    game->services.RenderNow(game->game.engine);
    game->services.SetRenderer(nullptr);
    return renderer->ReadPixels();
  }

  // The labels shown under `root` that a player reads now.
  std::vector<platform::UiText*> Labels(const std::string& root) {
    std::vector<platform::UiText*> out;
    for (platform::UiText* t : game->game.Scene().FindComponents<platform::UiText>()) {
      if (!t->GetObject().ActiveInHierarchy() || t->Text.empty() || t->Tint.a <= 0) continue;
      std::string path;
      for (platform::SceneNode* n = &t->Node(); n; n = n->Parent()) path = "/" + n->Object().Name() + path;
      if (path.rfind("/" + root, 0) != 0) continue;
      auto* button = t->GetComponentInParent<platform::UiButton>();
      if (button && !button->Interactable()) continue;
      out.push_back(t);
    }
    return out;
  }

  // Each label's size and contrast: its letters are the pixels that change when it is
  // drawn; what is behind them is the frame drawn without any label.
  void ExpectReadable(const std::string& root) {
    std::vector<platform::UiText*> labels = Labels(root);
    ASSERT_FALSE(labels.empty()) << root;
    const float shorter = static_cast<float>(std::min(GetParam().width, GetParam().height));
    const float pixelsPerPoint = shorter / 360.0f;
    auto with = Render();
    std::vector<platform::Color> tints;
    for (platform::UiText* t : labels) {
      tints.push_back(t->Tint);
      t->Tint.a = 0;
    }
    auto without = Render();
    for (size_t i = 0; i < labels.size(); ++i) labels[i]->Tint = tints[i];
    ASSERT_NE(with, nullptr);
    ASSERT_NE(without, nullptr);
    const int w = with->Width(), h = with->Height();
    for (size_t i = 0; i < labels.size(); ++i) {
      platform::UiText* t = labels[i];
      const std::string name = t->GetObject().Name() + " \"" + t->Text + "\"";
      const float scale = t->Node().LossyScale().x;
      EXPECT_GE(t->FontSize * scale / pixelsPerPoint, 14.0f - 1e-3f)
          << name << ": " << t->FontSize * scale << " pixels, " << t->FontSize * scale / pixelsPerPoint << " points";
      const platform::ScreenRect r = t->GetComponent<platform::UiRect>()->OnScreen();
      // Whether it is on screen at all is the layout's to hold (IngameLayoutTest).
      if (r.max.x <= 0 || r.max.y <= 0 || r.min.x >= static_cast<float>(w) || r.min.y >= static_cast<float>(h)) continue;
      const double text = Luminance(tints[i].r, tints[i].g, tints[i].b);
      std::vector<double> contrasts;
      for (int y = std::max(0, static_cast<int>(r.min.y)); y < std::min(h, static_cast<int>(r.max.y)); ++y)
        for (int x = std::max(0, static_cast<int>(r.min.x)); x < std::min(w, static_cast<int>(r.max.x)); ++x) {
          const int row = h - 1 - y;  // pictures keep rows from the top
          const uint8_t* a = with->PixelAt(x, row);
          const uint8_t* b = without->PixelAt(x, row);
          int change = 0;
          for (int c = 0; c < 3; ++c) change = std::max(change, std::abs(a[c] - b[c]));
          if (change < 48) continue;
          contrasts.push_back(Contrast(text, Luminance(b[0] / 255.0, b[1] / 255.0, b[2] / 255.0)));
        }
      const bool inside = r.min.x >= 0 && r.min.y >= 0 && r.max.x <= static_cast<float>(w) && r.max.y <= static_cast<float>(h);
      if (!inside && contrasts.size() <= 20) continue;  // cut off by the screen's edge: the layout's fault
      ASSERT_GT(contrasts.size(), 20u) << name << " draws no letters";
      std::sort(contrasts.begin(), contrasts.end());
      // The worst of its letters' pixels, but for a twentieth (the glyphs' soft edges reach
      // past the shapes behind them).
      const double worst = contrasts[contrasts.size() / 20];
      EXPECT_GE(worst, 4.5) << name << fmt::format(" at ({:.0f}, {:.0f})", r.min.x, r.min.y);
    }
  }

  static inline platform::EglContext* context = nullptr;
  static inline platform::GlRenderer* renderer = nullptr;
  std::unique_ptr<puzzletest::PuzzleGame> game;
};

TEST_P(HudReadabilityTest, LabelsOfTheLobbyAndOfAStageInPlayAreLargeAndStandOut) {
  ASSERT_TRUE(game->FramesUntil([this] { return game->Shows(kLobby) && !game->Shows(kLoading); }));
  {
    SCOPED_TRACE("lobby");
    ExpectReadable("UI/Lobby");
  }
  game->Tap("UI/Lobby/BTN_TabToStart");
  ASSERT_TRUE(game->FramesUntil([this] { return game->Shows(kBottom); }, 900));
  game->Frames(30);
  SCOPED_TRACE("stage play");
  ExpectReadable("UI/Ingame");
}

INSTANTIATE_TEST_SUITE_P(Screens, HudReadabilityTest,
                         ::testing::Values(ScreenSize{360, 640, "small_phone"}, ScreenSize{720, 1280, "phone"},
                                           ScreenSize{1920, 1080, "full_hd"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
