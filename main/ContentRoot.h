#pragma once
// Where the game's content is, first found first: --content DIR, $POISE_CONTENT, the
// installed content beside the executable (<exe dir>/../share/poise/content), and, for an
// executable still in the build folder it was built in, the source tree's content. An
// installed or copied executable never reads the source tree: what it plays is what was
// installed.
#include <filesystem>
#include <string>

namespace poise_main {

struct ContentRoot {
  std::filesystem::path dir;  // empty when none was found
  int status = 0;             // then 2 for a bad $POISE_CONTENT, 1 when nothing was found
  std::string error;          // the line that says so
};

// `flag` is the --content value (empty when not given; the command line checked it).
ContentRoot FindContentRoot(const std::string& flag);

// The installed content's folder for this executable (it may not exist), or empty.
std::string InstalledContentDir();
// The order of the search, with the folders this executable would look in (for --help).
std::string ContentSearchText();

}  // namespace poise_main
