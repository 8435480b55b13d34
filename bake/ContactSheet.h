#pragma once
// `poise --contact-sheet FILE.png`: the whole game's look in one picture, for review. For
// every stage of the stage list its start (the stage test scene after the appearance
// show, as a player first sees it on a phone) beside its answer picture, and every puzzle
// of the puzzle list by its icon, each under its name, drawn offscreen by the renderer the
// game would use here.
#include <filesystem>

namespace bake {

class ContactSheet {
 public:
  static constexpr int kColumns = 4;
  static constexpr int kCellWidth = 420, kCellHeight = 420;  // a stage's: start and answer
  static constexpr int kStartWidth = 216, kStartHeight = 384;
  static constexpr int kPuzzleCell = 210;

  // Writes the sheet as a PNG; false, with an error line naming what failed, when a
  // stage's picture or the sheet cannot be made. A stage that does not load is shown as
  // an empty cell with its name, and said.
  static bool Write(const std::filesystem::path& file);
};

}  // namespace bake
