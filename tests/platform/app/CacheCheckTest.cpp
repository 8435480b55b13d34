// The caches are tried before any GL context exists, and a cache that cannot be written is
// not used: the driver's own through its environment, ours by an empty folder.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/app/CacheCheck.h"
#include "support/FileFaults.h"
#include "support/LogCapture.h"
#include "support/TempFiles.h"

using namespace platform;
using testsupport::ScopedEnv;

namespace {

TEST(CacheCheckTest, AFolderTakesTheRoomOnlyWhenItCanBeWritten) {
  testsupport::TempDir dir;
  std::string why;
  EXPECT_TRUE(FolderTakes(dir.Path() / "made" / "deeper", kCacheRoom, &why)) << why;
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "made" / "deeper"));
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path() / "made" / "deeper")) << "the reserved room is given back";

  const auto file = dir.Write("a-file", "x");
  EXPECT_FALSE(FolderTakes(file, kCacheRoom, &why));
  EXPECT_NE(why.find("is not a folder"), std::string::npos) << why;
  EXPECT_FALSE(FolderTakes(testsupport::UnwritableFolder(dir.Path()), kCacheRoom, &why));
  EXPECT_NE(why.find("a-file-not-a-folder"), std::string::npos) << why;

  // A full disk, as a file size limit: the room is not there, and the process lives on.
  const auto full = dir.Path() / "full";
  const int status = testsupport::RunWithFileSizeLimit(1 << 20, [&] {
    ::signal(SIGXFSZ, SIG_DFL);  // as the game has it: the check itself must hold it off
    std::string reason;
    return !FolderTakes(full, kCacheRoom, &reason) && reason.find("no room") != std::string::npos ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
}

TEST(CacheCheckTest, ACacheThatCannotBeWrittenIsLeftOutAndThatIsSaidOnce) {
  testsupport::TempDir dir;
  ScopedEnv xdg("XDG_CACHE_HOME", dir.Path().string());
  ScopedEnv mesaDir("MESA_SHADER_CACHE_DIR", std::nullopt);
  const auto programs = dir.Path() / "game" / "programs";
  const auto driver = dir.Path() / "mesa_shader_cache";
  ASSERT_EQ(DriverCacheDir(), driver);
  struct Case {
    const char* name;
    bool programsFail, driverFail;
  } cases[] = {{"both fine", false, false}, {"ours fails", true, false}, {"the driver's fails", false, true},
               {"both fail", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv off("MESA_SHADER_CACHE_DISABLE", std::nullopt);
    ScopedEnv oldOff("MESA_GLSL_CACHE_DISABLE", std::nullopt);
    poise_test::LogRecorder log;
    int probes = 0;
    CachePlan plan = PrepareCaches(programs, [&](const std::filesystem::path& d, uint64_t bytes, std::string* why) {
      ++probes;
      EXPECT_EQ(bytes, kCacheRoom);
      const bool fail = (d == programs && c.programsFail) || (d == driver && c.driverFail);
      if (fail) *why = d.string() + ": no room";
      return !fail;
    });
    EXPECT_EQ(probes, 2);
    EXPECT_EQ(plan.programs, c.programsFail ? std::filesystem::path() : programs);
    EXPECT_EQ(plan.driverCacheOff, c.driverFail);
    const char* disable = std::getenv("MESA_SHADER_CACHE_DISABLE");
    EXPECT_EQ(disable != nullptr && std::string(disable) == "true", c.driverFail);
    EXPECT_EQ(log.CountContaining("[Cache] running without", LogType::Warning), c.programsFail || c.driverFail ? 1 : 0);
    if (c.programsFail) {
      EXPECT_NE(plan.said.find(programs.string() + ": no room"), std::string::npos) << plan.said;
    }
    if (c.driverFail) {
      EXPECT_NE(plan.said.find("the driver's shader cache"), std::string::npos) << plan.said;
    }
  }
  // Switched off already: not tried.
  ScopedEnv off("MESA_SHADER_CACHE_DISABLE", "true");
  int probes = 0;
  PrepareCaches(programs, [&](const std::filesystem::path&, uint64_t, std::string*) { return ++probes > 0; });
  EXPECT_EQ(probes, 1);
}

}  // namespace
