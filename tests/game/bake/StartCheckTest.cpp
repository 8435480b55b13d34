// A stage or puzzle whose start, left untouched until its pieces settle, already scores at
// the pass mark is told by name; one whose start needs touching is not.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bake/StartCheck.h"
#include "tests/game/stage/StageTestSupport.h"

namespace {

std::vector<std::string> Files(const std::vector<bake::StartProblem>& ps) {
  std::vector<std::string> v;
  for (const auto& p : ps) v.push_back(p.file);
  return v;
}

TEST(StartCheck, NamesTheStageThatStartsSolvedAndNoOther) {
  stagetest::StageContent content;
  // Stage 900 stands its box on a corner; its start turned to the answer's 45 degrees
  // is solved before a touch. Stage 1 starts its box turned 25 degrees off.
  nlohmann::json solved = content.ReadStage(900);
  for (auto& child : solved["children"])
    if (child.value("name", "") == "Start0") child["rotation"] = {0, 0, 45};
  content.WriteStage(902, solved);
  content.Set("Settings/StageSettings", {{"_stageIds", {1, 902}}});
  content.Set("Settings/PuzzleSettings", {{"_puzzles", {"Puzzle/Puzzle_002"}}});
  platform::Resources::SetRoot(content.Root());
  const std::vector<bake::StartProblem> problems = bake::StartCheck::CheckAll();
  ASSERT_EQ(Files(problems), std::vector<std::string>{"Stage/Stage_902.json"});
  EXPECT_NE(problems[0].message.find("the start arrangement scores"), std::string::npos) << problems[0].message;
  EXPECT_NE(problems[0].message.find("pass mark 0.60"), std::string::npos) << problems[0].message;
}

}  // namespace
