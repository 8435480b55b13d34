// The icon baker over a copy of the shipped content: it renders every puzzle icon, the
// shipped icons are exactly what it renders (so they show the authored answers), and a
// second run writes nothing.
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "bake/PuzzleIconBaker.h"
#include "platform/render/PictureIo.h"
#include "tests/game/puzzle/PuzzleTestSupport.h"

using namespace puzzletest;

namespace {

std::string Bytes(const std::filesystem::path& f) {
  std::ifstream in(f, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PuzzleIconBakerTest, ShippedIconsAreWhatTheBakerRendersAndARerunChangesNothing) {
  poise_test::TempContent content;
  std::filesystem::copy(gametest::kContent, content.Root(), std::filesystem::copy_options::recursive);
  std::filesystem::remove_all(content.Root() / "Puzzle/Icons");
  gametest::LogRecorder log;
  std::vector<bake::IconBakeResult> first, second;
  ASSERT_TRUE(bake::PuzzleIconBaker::BakeAll(&first)) << ::testing::PrintToString(log.Errors());
  ASSERT_GE(first.size(), 8u);
  for (const auto& r : first) {
    EXPECT_TRUE(r.written) << r.puzzlePath;
    std::filesystem::path shipped = gametest::kContent / std::filesystem::relative(r.file, content.Root());
    EXPECT_EQ(Bytes(r.file), Bytes(shipped)) << shipped << " is not what " << r.puzzlePath
                                             << " renders: run `poise --bake-all`";
    std::string error;
    auto picture = platform::DecodePngFile(r.file, &error);
    ASSERT_NE(picture, nullptr) << error;
    EXPECT_EQ(picture->Width(), bake::PuzzleIconBaker::kIconSize);
  }
  ASSERT_TRUE(bake::PuzzleIconBaker::BakeAll(&second));
  for (const auto& r : second) EXPECT_FALSE(r.written) << r.puzzlePath << " changed on a second run";
}

}  // namespace
