// A scene that does not load is a failure the engine remembers: a run that goes on in what
// is left of it has still failed.
#include <gtest/gtest.h>

#include "platform/app/Engine.h"
#include "support/LogCapture.h"

using namespace platform;

namespace {

TEST(EngineSceneLoadTest, AFailedLoadIsRememberedWhetherAtOnceOrAtTheEndOfAFrame) {
  poise_test::ErrorLines errors;
  Engine engine;
  engine.SetSceneLoader([](Scene& scene, int index) {
    scene.CreateObject("loaded");
    return index == 0;
  }, 2);
  EXPECT_TRUE(engine.LoadSceneNow(0));
  EXPECT_FALSE(engine.SceneLoadFailed());
  ASSERT_TRUE(engine.LoadScene(1)) << "scene 1 exists; it fails when it loads";
  EXPECT_FALSE(engine.SceneLoadFailed());
  engine.Tick(1 / 60.0f);
  EXPECT_TRUE(engine.SceneLoadFailed());
  EXPECT_TRUE(errors.Contains("[Engine.LoadScene] scene 1 loaded with errors"));
  EXPECT_TRUE(engine.LoadSceneNow(0)) << "a later scene may load";
  EXPECT_TRUE(engine.SceneLoadFailed()) << "but the run has failed";

  Engine other;
  other.SetSceneLoader([](Scene&, int) { return false; }, 1);
  EXPECT_FALSE(other.LoadSceneNow(0));
  EXPECT_TRUE(other.SceneLoadFailed());
  EXPECT_FALSE(other.LoadSceneNow(5)) << "no such scene";
}

}  // namespace
