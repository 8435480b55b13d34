/*
 * Checks which folders and file names the platform code picks for a user's pictures, cache and
 * screenshots, by pointing HOME at a throwaway folder and comparing the returned paths with ones
 * built from it. The lookups depend on process-wide environment variables, so the fixture swaps
 * HOME before each test and sets it again afterwards. A test that touches another variable has to
 * undo that itself.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/app/UserDirs.h"
#include "tests/platform/EngineTestEnvironment.h"
#include "tests/support/FileFaults.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

class UserDirsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name in the path gives each test a folder of its own.
    home = fs::temp_directory_path() / ("poise-home-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(home / ".config");
    // Copied into a string before setenv, which may invalidate the pointer getenv returned.
    oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home.c_str(), 1);
    // A value inherited from the session would move the lookup away from home/.config, where
    // WriteUserDirs puts its file.
    unsetenv("XDG_CONFIG_HOME");
  }
  void TearDown() override {
    setenv("HOME", oldHome.c_str(), 1);
    fs::remove_all(home);
  }
  // The temporary stream closes at the end of the statement, so the text is written out before the
  // next lookup reads it.
  void WriteUserDirs(const std::string& text) { std::ofstream(home / ".config/user-dirs.dirs") << text; }
  fs::path home;
  std::string oldHome;
};

TEST_F(UserDirsTest, PicturesFolderComesFromUserDirsElseHome) {
  struct Case {
    const char* name;
    const char* file;  // null: no user-dirs.dirs
    std::string expected;
  };
  const Case cases[] = {
      {"no file", nullptr, (home / "Pictures").string()},
      {"home-relative entry", "# comment\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", (home / "Bilder").string()},
      {"absolute entry", "XDG_PICTURES_DIR=\"/srv/shots\"\n", "/srv/shots"},
      {"entry meaning none", "XDG_PICTURES_DIR=\"$HOME/\"\n", (home / "Pictures").string()},
      {"a relative entry is invalid", "XDG_PICTURES_DIR=\"shots\"\n", (home / "Pictures").string()},
  };
  for (const Case& c : cases) {
    // Clears the previous row's file, so a row without one really runs without; removing a missing
    // file is no error.
    fs::remove(home / ".config/user-dirs.dirs");
    if (c.file) WriteUserDirs(c.file);
    EXPECT_EQ(PicturesDir().string(), c.expected) << c.name;
  }
  // What is not a regular file there is no setting, and reading it does not block.
  for (auto kind : {testsupport::FileFaultKind::Fifo, testsupport::FileFaultKind::Folder,
                    testsupport::FileFaultKind::DeviceLink}) {
    testsupport::PlantFileFault(home / ".config/user-dirs.dirs", kind);
    EXPECT_EQ(PicturesDir(), home / "Pictures") << testsupport::FileFaultName(kind);
  }
  // With the default location empty, the next result can only come from the moved file.
  fs::remove_all(home / ".config/user-dirs.dirs");
  // XDG_CONFIG_HOME moves the file.
  fs::create_directories(home / "cfg");
  std::ofstream(home / "cfg/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Elsewhere\"\n";
  // Only the file moves: $HOME in its entry still means home, giving home/Elsewhere and not
  // home/cfg/Elsewhere.
  setenv("XDG_CONFIG_HOME", (home / "cfg").c_str(), 1);
  EXPECT_EQ(PicturesDir(), home / "Elsewhere");
  unsetenv("XDG_CONFIG_HOME");
}

TEST_F(UserDirsTest, CacheFolderIsTheAppsUnderXdgCacheHomeElseHome) {
  const char* was = std::getenv("XDG_CACHE_HOME");
  // The optional tells an unset variable from an empty one, so the end of the test can restore
  // either.
  std::optional<std::string> old = was ? std::optional<std::string>(was) : std::nullopt;
  struct Case {
    const char* name;
    const char* xdg;
    bool withHome;
    std::string expected;
  } cases[] = {
      {"xdg set", "/srv/cache", true, std::string("/srv/cache/") + engine_test::kAppName},
      {"xdg relative", "rel/cache", true, (home / ".cache" / engine_test::kAppName).string()},
      {"xdg unset", nullptr, true, (home / ".cache" / engine_test::kAppName).string()},
      {"nothing", nullptr, false, ""},
  };
  for (const Case& c : cases) {
    if (c.xdg) setenv("XDG_CACHE_HOME", c.xdg, 1);
    else unsetenv("XDG_CACHE_HOME");
    if (!c.withHome) unsetenv("HOME");
    EXPECT_EQ(CacheDir().string(), c.expected) << c.name;
    // Later rows need HOME again after one that ran without it.
    setenv("HOME", home.c_str(), 1);
  }
  if (old) setenv("XDG_CACHE_HOME", old->c_str(), 1);
  else unsetenv("XDG_CACHE_HOME");
}

TEST_F(UserDirsTest, ScreenshotNamesNeverOverwrite) {
  fs::path a = FreshScreenshotPath(home);
  EXPECT_EQ(a.extension(), ".png");
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // check.
  EXPECT_EQ(a.filename().string().rfind(std::string(engine_test::kAppName) + "-", 0), 0u) << "named after the app";
  // Creating the file takes the first name, so the second call has to find another.
  std::ofstream(a) << "x";
  fs::path b = FreshScreenshotPath(home);
  EXPECT_NE(a, b);
  EXPECT_FALSE(fs::exists(b));
}

}  // namespace
