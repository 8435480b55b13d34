/*
 * Polls the App once per frame from a routine and loads the in-game scene when it is ready.
 */
#include "app/Loader.h"

#include "app/App.h"
#include "platform/app/Engine.h"

namespace Quarvendo::Core {

POISE_COMPONENT(Loader);

void Loader::Start() { StartRoutine(Co_Start()); }

platform::Routine Loader::Co_Start() {
  while (!App::IsInitialized(GetEngine())) co_await platform::NextFrame{};
  // Fetched only after the wait, because the current engine can change while the routine is
  // suspended.
  platform::Engine* engine = platform::Engine::Current();
  if (!engine) {
    platform::Log::Error("[Loader.Start] no engine to load the in-game scene with");
    co_return;
  }
  platform::Log::Infof("[Loader] loading the in-game scene (build index {})", kIngameSceneIndex);
  engine->LoadScene(kIngameSceneIndex);
}

}  // namespace Quarvendo::Core
