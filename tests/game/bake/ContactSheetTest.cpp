// The contact sheet over a copy of the shipped content with a short stage list: a cell per
// stage (its start drawn under the stage's sky, beside its answer picture) and a tile per
// puzzle; a stage that cannot be shown is said, its cell left grey, and the sheet still
// written.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "bake/ContactSheet.h"
#include "platform/render/PictureIo.h"
#include "tests/game/puzzle/PuzzleTestSupport.h"

using namespace puzzletest;

namespace {

struct Rgb {
  int r, g, b;
};
Rgb At(const platform::Picture& p, int x, int y) {
  const uint8_t* px = p.PixelAt(x, y);
  return {px[0], px[1], px[2]};
}

TEST(ContactSheetTest, EveryListedStageAndPuzzleIsOnTheSheetAndAMissingStageIsSaid) {
  poise_test::TempContent content;
  std::filesystem::copy(gametest::kContent, content.Root(), std::filesystem::copy_options::recursive);
  nlohmann::json settings = nlohmann::json::parse(std::ifstream(content.Root() / "Settings/StageSettings.json"));
  settings["_stageIds"] = {1, 6, 77};
  content.Write("Settings/StageSettings.json", settings.dump());
  gametest::LogRecorder log;
  const std::filesystem::path file = content.Root() / "sheet.png";
  EXPECT_FALSE(bake::ContactSheet::Write(file)) << "stage 77 is not there";
  EXPECT_EQ(log.CountContaining("[ContactSheet.Write] stage 77 could not be shown at its start"), 1)
      << ::testing::PrintToString(log.Errors());
  std::string error;
  auto sheet = platform::DecodePngFile(file, &error);
  ASSERT_NE(sheet, nullptr) << error;
  using S = bake::ContactSheet;
  EXPECT_EQ(sheet->Width(), S::kColumns * S::kCellWidth + 40);
  EXPECT_GT(sheet->Height(), S::kCellHeight + S::kPuzzleCell) << "a row of stages and one of puzzles";

  // The stages' starts: sky at the top, the stage's plinth at the bottom; the missing one grey.
  for (int i = 0; i < 2; ++i) {
    const int x = 20 + i * S::kCellWidth + S::kStartWidth / 2, top = 20 + 60, bottom = 20 + S::kStartHeight - 10;
    const Rgb sky = At(*sheet, x, top), low = At(*sheet, x, bottom);
    EXPECT_GT(sky.b, sky.r + 20) << "stage cell " << i << " shows a sky: " << sky.r << "," << sky.g << "," << sky.b;
    EXPECT_GT(low.r, low.b) << "and its plinth below: " << low.r << "," << low.g << "," << low.b;
    // Its answer picture beside it: the answer's light background, not the sheet's.
    const Rgb answer = At(*sheet, 20 + i * S::kCellWidth + S::kStartWidth + 20, 28);
    EXPECT_GT(answer.b, 225) << "stage cell " << i << " answer picture";
  }
  const Rgb missing = At(*sheet, 20 + 2 * S::kCellWidth + S::kStartWidth / 2, 200);
  EXPECT_EQ(missing.r, 0x9a) << "the missing stage's cell is grey";
  EXPECT_EQ(missing.b, 0xb0);

  // Eight puzzle icons in the row below: each differs from the sheet's background.
  const int puzzleTop = 20 + S::kCellHeight + 20 + 56;
  int icons = 0;
  for (int i = 0; i < 8; ++i) {
    // Near the icon's left edge: a tall puzzle's pieces reach the middle of its top.
    const Rgb c = At(*sheet, 20 + i * S::kPuzzleCell + 10, puzzleTop + 20);
    icons += c.b > 225 ? 1 : 0;  // an icon's light background
  }
  EXPECT_EQ(icons, 8);
}

}  // namespace
