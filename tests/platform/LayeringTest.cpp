// The engine's layering, read off its sources: platform/ names no game header (every quoted
// include is spelled "platform/..."), and its rooms include each other one way only.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/TempFiles.h"

namespace fs = std::filesystem;

namespace {

struct Include {
  std::string file;  // relative to the scanned root
  int line;
  std::string target;
  bool quoted;
};

std::vector<Include> IncludesUnder(const fs::path& root, const fs::path& folder) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
  std::vector<Include> out;
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root / folder))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::ifstream in(file);
    std::string text;
    int n = 0;
    while (std::getline(in, text)) {
      ++n;
      std::smatch m;
      if (std::regex_search(text, m, kInclude))
        out.push_back({fs::relative(file, root).generic_string(), n, m[2].str(), m[1].str() == "\""});
    }
  }
  return out;
}

std::vector<std::string> GameFolders() {
  std::vector<std::string> dirs;
  std::stringstream list(POISE_GAME_DIRS);
  for (std::string d; std::getline(list, d, ',');) dirs.push_back(d);
  return dirs;
}

// Every include of platform/ that names game code: a quoted include not spelled
// "platform/...", or any include whose first folder is a game folder.
std::vector<std::string> GameIncludes(const fs::path& root) {
  const std::vector<std::string> game = GameFolders();
  std::vector<std::string> bad;
  for (const Include& inc : IncludesUnder(root, "platform")) {
    const std::string first = inc.target.substr(0, inc.target.find('/'));
    const bool gameFolder = std::find(game.begin(), game.end(), first) != game.end() && inc.target != first;
    if ((inc.quoted && inc.target.rfind("platform/", 0) != 0) || gameFolder)
      bad.push_back(inc.file + ":" + std::to_string(inc.line) + ": " + inc.target);
  }
  return bad;
}

// Room → the other rooms it includes, from the "platform/<room>/..." includes.
std::map<std::string, std::set<std::string>> RoomGraph(const fs::path& root) {
  std::map<std::string, std::set<std::string>> graph;
  for (const Include& inc : IncludesUnder(root, "platform")) {
    const std::string from = fs::path(inc.file).begin()->string() == "platform"
                                 ? std::next(fs::path(inc.file).begin())->string()
                                 : std::string();
    if (!inc.quoted || inc.target.rfind("platform/", 0) != 0) continue;
    const std::string rest = inc.target.substr(9);
    const std::string to = rest.substr(0, rest.find('/'));
    graph[from];
    if (to != from && rest.find('/') != std::string::npos) graph[from].insert(to);
  }
  return graph;
}

// Pairs of rooms that include each other, directly or through others ("a <-> b").
std::set<std::string> Cycles(const std::map<std::string, std::set<std::string>>& graph) {
  auto reaches = [&](const std::string& from, const std::string& to) {
    std::set<std::string> seen;
    std::vector<std::string> todo{from};
    while (!todo.empty()) {
      std::string r = todo.back();
      todo.pop_back();
      auto it = graph.find(r);
      if (it == graph.end()) continue;
      for (const std::string& next : it->second) {
        if (next == to) return true;
        if (seen.insert(next).second) todo.push_back(next);
      }
    }
    return false;
  };
  std::set<std::string> out;
  for (const auto& [a, edges] : graph)
    for (const auto& [b, unused] : graph)
      if (a < b && reaches(a, b) && reaches(b, a)) out.insert(a + " <-> " + b);
  return out;
}

// Routines belong to components, and components start routines: the two rooms are one
// piece of the scene's lifecycle and stay together.
const std::set<std::string> kAllowedCycles = {"routine <-> scene"};

// The rooms from the bottom up; a room includes rooms of its own layer or below. Physics
// makes fragments that the renderer draws, the UI shows pictures the renderer owns, the
// frame loop (app) drives them all; buttons tap through the mixer (audio), and each engine
// owns the services of its run (their dependency check looks up the UI's font).
const std::vector<std::set<std::string>> kLayers = {
    {"core", "math"}, {"geometry", "input"}, {"scene", "routine"}, {"resources"}, {"camera", "physics"},
    {"render", "audio"}, {"ui"},               {"services"},        {"app"},
};

int LayerOf(const std::string& room) {
  for (size_t i = 0; i < kLayers.size(); ++i)
    if (kLayers[i].count(room)) return static_cast<int>(i);
  return -1;
}

// The scanners find what they look for.
TEST(LayeringTest, TheScanFindsGameIncludesAndCyclesInATreeThatHasThem) {
  testsupport::TempDir tree;
  auto write = [&](const std::string& rel, const std::string& text) { tree.Write(rel, text); };
  write("platform/a/A.h", "#pragma once\n#include \"platform/b/B.h\"\n// #include \"stage/Commented.h\"\n");
  write("platform/b/B.cpp", "#include \"platform/a/A.h\"\n  #  include \"stage/StageSettings.h\"\n#include <vector>\n");
  write("platform/c/C.cpp", "#include <util/CommonUtil.h>\n#include \"../../scene/X.h\"\n#include \"platform/a/A.h\"\n");
  EXPECT_EQ(GameIncludes(tree.Path()),
            (std::vector<std::string>{"platform/b/B.cpp:2: stage/StageSettings.h", "platform/c/C.cpp:1: util/CommonUtil.h",
                                      "platform/c/C.cpp:2: ../../scene/X.h"}));
  EXPECT_EQ(Cycles(RoomGraph(tree.Path())), (std::set<std::string>{"a <-> b"}));
}

TEST(LayeringTest, TheEngineNamesNoGameHeader) {
  ASSERT_FALSE(GameFolders().empty());
  auto bad = GameIncludes(POISE_SOURCE_DIR);
  EXPECT_TRUE(bad.empty()) << ::testing::PrintToString(bad);
}

// The engine knows no game: no text in its code names this game or its fonts; the game
// hands them over at start-up (AppInfo, the state folder, Font::SetCandidateFiles).
TEST(LayeringTest, TheEngineCodeNamesNoGame) {
  static const std::regex kGameText(R"re("[^"]*(poise|[Nn]anum)[^"]*")re");
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(POISE_SOURCE_DIR) / "platform")) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path());
    int n = 0;
    for (std::string text; std::getline(in, text);) {
      ++n;
      if (auto comment = text.find("//"); comment != std::string::npos) text.erase(comment);
      if (std::regex_search(text, kGameText))
        found.push_back(fs::relative(entry.path(), POISE_SOURCE_DIR).generic_string() + ":" + std::to_string(n));
    }
  }
  std::sort(found.begin(), found.end());
  EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

TEST(LayeringTest, EngineRoomsIncludeEachOtherOneWayOnly) {
  auto graph = RoomGraph(POISE_SOURCE_DIR);
  ASSERT_GT(graph.size(), 5u);
  std::set<std::string> cycles = Cycles(graph);
  for (const std::string& allowed : kAllowedCycles) cycles.erase(allowed);
  EXPECT_TRUE(cycles.empty()) << ::testing::PrintToString(cycles);
  std::vector<std::string> upward;
  for (const auto& [room, uses] : graph) {
    ASSERT_GE(LayerOf(room), 0) << "platform/" << room << " has no place in the layers of this test";
    for (const std::string& used : uses)
      if (LayerOf(used) > LayerOf(room)) upward.push_back(room + " -> " + used);
  }
  EXPECT_TRUE(upward.empty()) << "includes that go up a layer: " << ::testing::PrintToString(upward);
}

}  // namespace
