/*
 * Draws the listed stages and puzzles into one picture and saves it. Write makes a single
 * offscreen renderer, draws each stage's start with it in a separate engine, then lays those
 * pictures out beside the answer pictures on a UI canvas in one more engine and draws that once.
 * The renderer outlives these engines and is attached to a FrameServices only around a draw. A
 * missing picture leaves a grey square and the sheet is still made, but a stage whose start could
 * not be drawn turns the final result to false.
 */
#include "bake/ContactSheet.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "devscenes/StageTestSceneMain.h"
#include "platform/app/AppRunner.h"
#include "platform/app/Engine.h"
#include "platform/app/FrameServices.h"
#include "platform/app/SceneCatalog.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/render/EglContext.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Picture.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiGradient.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"
#include "stage/PuzzleSettings.h"
#include "stage/StageSettings.h"

namespace bake {

namespace {

constexpr const char* kWho = "[ContactSheet.Write]";
// Long enough for every stage's appearance show to end and its handles to show.
constexpr int kStartFrames = 240;

// Either picture may be null, which Image draws as a grey square. Puzzle tiles fill only the
// answer and the name.
struct Tile {
  std::shared_ptr<platform::Picture> start, answer;
  std::string name;
};

// The stage `id` as it stands once its appearance show is over, drawn at the start tile's size.
std::shared_ptr<platform::Picture> RenderStart(const platform::SceneCatalog& catalog, int scene, int id,
                                               platform::GlRenderer& renderer) {
  platform::Engine engine({.headless = true});
  platform::FrameServices services(engine);
  catalog.Install(engine);
  if (!engine.LoadSceneNow(scene)) return nullptr;
  auto* test = engine.ActiveScene().FindComponent<StageTestSceneMain>();
  if (!test) return nullptr;
  // The id goes in after the scene has loaded but before its first frame is run; whether a stage
  // came of it is tested after the frames.
  test->SetTestStageId(id);
  engine.GetScreen().SetSize(ContactSheet::kStartWidth, ContactSheet::kStartHeight);
  engine.RunFrames(kStartFrames);
  if (!test->Stage()) return nullptr;
  // The renderer is attached only now, so the frames above run without drawing and a single
  // picture is rendered. The pixels stay in the renderer, which is why they can be read after it
  // is detached.
  services.SetRenderer(&renderer);
  services.RenderNow(engine);
  services.SetRenderer(nullptr);
  return renderer.ReadPixels();
}

platform::SceneObject* Rect(platform::Scene& scene, platform::SceneObject* parent, platform::Vec2 topLeft,
                            platform::Vec2 size) {
  platform::SceneObject* o = scene.CreateObject("Tile", &parent->Node());
  auto* r = o->AddComponent<platform::UiRect>();
  // Anchor and pivot both sit at the parent's top left corner, where y grows upward. Callers count
  // y downward from the top, so it is negated: {20, 56} becomes {20, -56}.
  r->AnchorMin = r->AnchorMax = {0, 1};
  r->Pivot = {0, 1};
  r->AnchoredPosition = {topLeft.x, -topLeft.y};
  r->Size = size;
  return o;
}

void Image(platform::Scene& scene, platform::SceneObject* canvas, platform::Vec2 at, platform::Vec2 size,
           std::shared_ptr<platform::Picture> picture) {
  // The frame starts 2 units up and left and is 4 larger, which leaves a 2-unit border on each
  // side. It is created before the image so that the image lies over it.
  auto* frame = Rect(scene, canvas, at - platform::Vec2{2, 2}, size + platform::Vec2{4, 4})->AddComponent<platform::UiImage>();
  frame->Tint = platform::Color::FromRgb(0x2e3440);
  auto* image = Rect(scene, canvas, at, size)->AddComponent<platform::UiImage>();
  if (picture) image->Image = std::move(picture);
  else image->Tint = platform::Color::FromRgb(0x9aa3b0);  // nothing to show: a grey square
}

void Label(platform::Scene& scene, platform::SceneObject* canvas, platform::Vec2 at, platform::Vec2 size,
           const std::string& text, float fontSize) {
  auto* t = Rect(scene, canvas, at, size)->AddComponent<platform::UiText>();
  t->Text = text;
  t->FontSize = fontSize;
  t->Tint = platform::Color::FromRgb(0x2e3440);
  t->Alignment = platform::TextAlign::MiddleLeft;
}

}  // namespace

bool ContactSheet::Write(const std::filesystem::path& file) {
  // The last argument 0 keeps a value already set in the environment. Mesa's software renderer
  // reads this variable when it starts, so it must be set before the context is created.
  setenv("LP_NATIVE_VECTOR_WIDTH", "128", 0);
  std::string error;
  auto context = platform::EglContext::Create(&error);
  // Without a context no renderer is tried, so the one test below covers both failures and reports
  // the error of the step that failed.
  auto renderer = context ? platform::GlRenderer::Create({}, &error) : nullptr;
  if (!renderer) {
    platform::Log::Errorf("{} cannot render offscreen: {}", kWho, error);
    return false;
  }
  platform::SceneCatalog catalog;
  if (!catalog.Load()) return false;
  const int testScene = catalog.IndexOf("Scenes/StageTest");
  if (testScene < 0) {
    platform::Log::Errorf("{} scenes.json lists no Scenes/StageTest to show the stages in", kWho);
    return false;
  }
  // Each says for itself why it cannot be read.
  auto stages = StageSettings::Get();
  auto puzzles = PuzzleSettings::Get();
  if (!stages || !puzzles) {
    platform::Log::Errorf("{} without the stage and puzzle lists there is nothing to show", kWho);
    return false;
  }
  std::vector<Tile> tiles;
  // Cleared only when a stage's start cannot be drawn; a missing answer picture does not change
  // it.
  bool allShown = true;
  {
    for (int id : stages->StageIds()) {
      Tile t;
      t.name = fmt::format("Stage {}", id);
      t.start = RenderStart(catalog, testScene, id, *renderer);
      if (!t.start) {
        platform::Log::Errorf("{} stage {} could not be shown at its start", kWho, id);
        allShown = false;
      }
      // The number is padded to three digits: stage 7 loads Stage/Answers/Stage_007.
      t.answer = platform::Picture::Load(fmt::format("Stage/Answers/Stage_{:03}", id));
      tiles.push_back(std::move(t));
    }
  }
  std::vector<Tile> puzzleTiles;
  {
    for (size_t i = 0; i < puzzles->PuzzleList().size(); ++i) {
      Tile t;
      const std::string path = puzzles->PuzzlePath(static_cast<int>(i));
      // With no slash in the path, npos + 1 wraps to 0 and the whole path becomes the name.
      t.name = path.substr(path.find_last_of('/') + 1);
      const auto& tmpl = puzzles->PuzzleList()[i];
      if (tmpl) {
        // The empty array as default makes a template without components pass through with no
        // answer. The key is checked before it is indexed because indexing a const json object
        // with an absent key is undefined. If several components match, the last one's icon stays.
        for (const auto& c : tmpl->Description().value("components", nlohmann::json::array()))
          if (c.value("type", "") == "Puzzle" && c.contains("_icon") && c["_icon"].is_string())
            t.answer = platform::Picture::Load(c["_icon"].get<std::string>());
      }
      puzzleTiles.push_back(std::move(t));
    }
  }

  // Rounds up so that a part-filled last row counts: with 4 columns, 10 tiles give (10 + 3) / 4 =
  // 3 rows, and no tiles give 0.
  const int stageRows = (static_cast<int>(tiles.size()) + kColumns - 1) / kColumns;
  // Puzzles use as many of their own cells as fit in the width of the stage grid, rounded down so
  // that the last column stays inside it.
  const int puzzleColumns = kColumns * kCellWidth / kPuzzleCell;
  const int puzzleRows = (static_cast<int>(puzzleTiles.size()) + puzzleColumns - 1) / puzzleColumns;
  const int width = kColumns * kCellWidth + 40;
  // Must stay in step with the positions used below. The puzzle cells start 96 below the stage
  // rows (20 + 20 + 56), while the fixed parts here add up to 130, which leaves 34 under the last
  // puzzle row.
  const int height = 40 + stageRows * kCellHeight + 70 + puzzleRows * (kPuzzleCell + 40) + 20;

  platform::Engine engine({.headless = true});
  platform::FrameServices services(engine);
  platform::Scene& scene = engine.ActiveScene();
  platform::SceneObject* canvas = scene.CreateObject("Sheet");
  auto* c = canvas->AddComponent<platform::UiCanvas>();
  // The same width and height are given to the screen before drawing, so one canvas unit is one
  // pixel of the sheet.
  c->ReferenceResolution = {static_cast<float>(width), static_cast<float>(height)};
  canvas->AddComponent<platform::UiRect>();
  auto* back = Rect(scene, canvas, {0, 0}, {static_cast<float>(width), static_cast<float>(height)})
                   ->AddComponent<platform::UiGradient>();
  back->Top = platform::Color::FromRgb(0xf7f1e7);
  back->Bottom = platform::Color::FromRgb(0xe9dcc8);
  for (size_t i = 0; i < tiles.size(); ++i) {
    // Column and row come from whole-number steps before the multiplication: with 4 columns, tile
    // 6 stands in column 2, row 1. Casting to float earlier would lose that rounding in the row.
    const float x = 20 + static_cast<float>(static_cast<int>(i) % kColumns * kCellWidth);
    const float y = 20 + static_cast<float>(static_cast<int>(i) / kColumns * kCellHeight);
    Image(scene, canvas, {x, y}, {kStartWidth, kStartHeight}, tiles[i].start);
    Image(scene, canvas, {x + kStartWidth + 12, y}, {176, 176}, tiles[i].answer);
    Label(scene, canvas, {x + kStartWidth + 12, y + 186}, {176, 40}, tiles[i].name, 28);
    Label(scene, canvas, {x + kStartWidth + 12, y + 222}, {176, 30}, "start, answer", 20);
  }
  const float puzzleTop = 20 + static_cast<float>(stageRows * kCellHeight) + 20;
  Label(scene, canvas, {20, puzzleTop}, {600, 44}, "Puzzles", 32);
  for (size_t i = 0; i < puzzleTiles.size(); ++i) {
    const float x = 20 + static_cast<float>(static_cast<int>(i) % puzzleColumns * kPuzzleCell);
    const float y = puzzleTop + 56 + static_cast<float>(static_cast<int>(i) / puzzleColumns * (kPuzzleCell + 40));
    Image(scene, canvas, {x, y}, {kPuzzleCell - 20.0f, kPuzzleCell - 20.0f}, puzzleTiles[i].answer);
    // The name starts 4 below the picture and ends 16 past the cell; rows are 40 more than a cell
    // apart, so 24 stay free above the next one.
    Label(scene, canvas, {x, y + kPuzzleCell - 16.0f}, {kPuzzleCell - 20.0f, 32}, puzzleTiles[i].name, 24);
  }
  engine.GetScreen().SetSize(width, height);
  services.SetRenderer(renderer.get());
  services.RenderNow(engine);
  services.SetRenderer(nullptr);
  auto sheet = renderer->ReadPixels();
  if (!sheet) {
    platform::Log::Errorf("{} nothing was drawn for {}", kWho, file.string());
    return false;
  }
  if (!platform::AppRunner::SaveScreenshot(*sheet, file.string())) return false;
  platform::Log::Infof("{} {} stages and {} puzzles on {}x{} in {}", kWho, tiles.size(), puzzleTiles.size(), width,
                       height, file.string());
  // False here still leaves a saved sheet, with grey squares where starts are missing.
  return allShown;
}

}  // namespace bake
