/*
 * Checks zero-padded integer text against literal strings, then uses that text as the yardstick
 * for the stage paths built by three separate modules.
 */
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "autoplay/StageKey.h"
#include "bake/StageAnswerBaker.h"
#include "stage/StageSettings.h"
#include "util/NumberText.h"

namespace {

using Quarvendo::Util::PaddedIntText;

TEST(NumberTextTest, PaddedIntegersKeepTheSignOutsideTheZeros) {
  struct Case {
    int64_t value;
    // A minimum that leaves out the sign: -42 at 3 gives "-042", while 1234 keeps all four digits.
    int digits;
    const char* text;
  } cases[] = {
      {0, 3, "000"},     {7, 3, "007"},    {42, 3, "042"},     {1234, 3, "1234"}, {-1, 3, "-001"},
      {-42, 3, "-042"},  {-1234, 3, "-1234"}, {5, 0, "5"},     {5, 1, "5"},
      {std::numeric_limits<int64_t>::min(), 3, "-9223372036854775808"},
  };
  for (const Case& c : cases) EXPECT_EQ(PaddedIntText(c.value, c.digits), c.text) << c.value << " in " << c.digits;
}

// Every place that names a stage by id names it the same way, negative ids included.
TEST(NumberTextTest, StagePathsOfEveryIdAgree) {
  for (int id : {0, 1, 12, 901, 1000, -1, -12}) {
    SCOPED_TRACE(id);
    const std::string digits = PaddedIntText(id, 3);
    EXPECT_EQ(StageSettings::StagePath(id), "Stage/Stage_" + digits);
    EXPECT_EQ(autoplay::StagePathOf(id), "Stage/Stage_" + digits);
    EXPECT_EQ(bake::StageAnswerBaker::AnswerPicturePath(id), "Stage/Answers/Stage_" + digits);
  }
  // The loop takes its expected digits from PaddedIntText itself, so only this literal pins the
  // path's actual spelling.
  EXPECT_EQ(StageSettings::StagePath(-1), "Stage/Stage_-001");
}

}  // namespace
