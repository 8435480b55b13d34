// The game's tests run the engine as the game configures it at start-up.
#include <gtest/gtest.h>

#include "app/Startup.h"

namespace {

class GameTestEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { Quarvendo::Core::Startup::ConfigureEngine(); }
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new GameTestEnvironment);

}  // namespace
