// The test programs' main: fixes the environment every test expects before any runs.
// (CTest's per-test ENVIRONMENT keeps only the first entry of a list for discovered
// GoogleTest cases, so it cannot carry these.)
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace {

// Each test starts with a state folder of its own (no saved progress, no settings of
// another test): CTest runs every test in a process of its own, and a run of the whole
// program runs them one after another in one.
class FreshStateFolder : public ::testing::EmptyTestEventListener {
 public:
  explicit FreshStateFolder(std::filesystem::path base) : _base(std::move(base)) {}
  void OnTestStart(const ::testing::TestInfo&) override {
    const std::filesystem::path state = _base / std::to_string(++_tests);
    setenv("XDG_STATE_HOME", state.c_str(), 1);
  }

 private:
  std::filesystem::path _base;
  int _tests = 0;
};

}  // namespace

int main(int argc, char** argv) {
  // llvmpipe gives the same pixels on every CPU with this width.
  setenv("LP_NATIVE_VECTOR_WIDTH", "128", 0);
  // Service files, saved progress and the program cache of test runs stay in the build
  // folder, and no analytics are recorded unless a test turns them on itself. Each test
  // has a state folder of its own (FreshStateFolder): CTest runs them side by side, and
  // progress saved by one must not be where another starts.
  const std::filesystem::path state =
      std::filesystem::path(POISE_TEST_STATE_DIR) / ("run-" + std::to_string(::getpid()));
  setenv("XDG_STATE_HOME", (state / "0").c_str(), 1);
  setenv("XDG_CACHE_HOME", POISE_TEST_CACHE_DIR, 1);
  setenv("POISE_NO_ANALYTICS", "1", 1);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStateFolder(state));
  const int status = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(state, ec);
  return status;
}
