// The test programs' main: fixes the environment every test expects before any runs.
// (CTest's per-test ENVIRONMENT keeps only the first entry of a list for discovered
// GoogleTest cases, so it cannot carry these.)
#include <cstdlib>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  // llvmpipe gives the same pixels on every CPU with this width.
  setenv("LP_NATIVE_VECTOR_WIDTH", "128", 0);
  // Service files and the program cache of test runs stay in the build folder, and no analytics are recorded
  // unless a test turns them on itself.
  setenv("XDG_STATE_HOME", POISE_TEST_STATE_DIR, 1);
  setenv("XDG_CACHE_HOME", POISE_TEST_CACHE_DIR, 1);
  setenv("POISE_NO_ANALYTICS", "1", 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
