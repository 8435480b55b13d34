/*
 * Drives one scene through its frames and replaces it between them. Tick lets the replay session
 * settle the frame time first, runs input, simulation and rendering on that value, and leaves
 * scene replacement to the end, when the old scene's updates are over. LoadScene only records an
 * index for that point; LoadSceneNow goes straight to DoLoadScene, which empties the current scene
 * during the call, so it belongs outside that scene's own updates.
 */
#include "platform/app/Engine.h"

#include <algorithm>

#include "platform/app/ReplaySession.h"
#include "platform/core/Log.h"

namespace platform {

namespace {
Engine* g_current = nullptr;
}

Engine::Engine(EngineConfig config)
    : RunState(*this),
      _config(config),
      _audio(std::make_unique<Audio>(config.audio)),
      _services(!config.headless),
      _replays(std::make_unique<ReplaySession>()),
      _scene(std::make_unique<Scene>(*this, "Empty", -1)) {
  if (g_current) Log::Warning("[Engine] a second engine replaces the current one");
  g_current = this;
  SetAudio(*_audio);
  Scene::SetActive(_scene.get());
}

Engine::~Engine() {
  // Cleared while g_current and the active scene may still point here, so that objects can use
  // them as they go.
  _scene->Clear();
  Routines().Clear();
  if (Scene::Active() == _scene.get()) Scene::SetActive(nullptr);
  _scene.reset();
  // A later engine may have taken over; its registration is left alone.
  if (g_current == this) g_current = nullptr;
}

Engine* Engine::Current() { return g_current; }


void Engine::SetSceneLoader(SceneLoader loader, int sceneCount) {
  _loader = std::move(loader);
  _sceneCount = sceneCount;
}

bool Engine::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= _sceneCount || !_loader) {
    Log::Errorf("[Engine.LoadScene] no scene with build index {}", buildIndex);
    return false;
  }
  // Within a frame the last request wins.
  _pendingScene = buildIndex;
  return true;
}

bool Engine::LoadSceneNow(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= _sceneCount || !_loader) {
    Log::Errorf("[Engine.LoadScene] no scene with build index {}", buildIndex);
    return false;
  }
  return DoLoadScene(buildIndex);
}

bool Engine::DoLoadScene(int buildIndex) {
  auto next = std::make_unique<Scene>(*this, "Scene", buildIndex);
  // Kept objects move over first, because Clear empties the old scene.
  _scene->HandOverKeptObjects(*next);
  _scene->Clear();
  _scene = std::move(next);
  Scene::SetActive(_scene.get());
  // The new scene stays the active one even when the loader fails.
  if (_loader(*_scene, buildIndex)) return true;
  Log::Errorf("[Engine.LoadScene] scene {} loaded with errors", buildIndex);
  _sceneLoadFailed = true;
  return false;
}

void Engine::NotifyPause(bool paused) {
  if (_replays->NotePause(paused)) _scene->NotifyPause(paused);
}

void Engine::Tick(float dt) {
  // A replay decides the frame's time, and what the window did before it.
  dt = _replays->BeginFrame(*this, dt);
  Time& time = GetTime();
  time.BeginFrame(dt);
  Routines().SetClock(time.FrameCount(), time.GameTime());

  // Indexed, because a hook may add another during the call and so reallocate the vector.
  for (size_t i = 0; i < _hooks.size(); ++i) _hooks[i]->OnInput(*this);
  _services.Queue().Drain();

  int steps = _clock.Advance(time.DeltaTime());
  time.SetInFixedStep(true);
  for (int i = 0; i < steps; ++i) _scene->RunFixedStep(Time::kFixedDeltaTime);
  time.SetInFixedStep(false);

  _scene->RunStarts();
  _scene->RunUpdates();
  Routines().ResumeDue();

  for (size_t i = 0; i < _hooks.size(); ++i) _hooks[i]->OnRender(*this);

  _scene->FlushDestroyed();
  if (_pendingScene >= 0) {
    int index = _pendingScene;
    // Reset before loading, so that a LoadScene made while the scene loads is kept for the next
    // frame.
    _pendingScene = -1;
    DoLoadScene(index);
  }
  _audio->EndFrame(dt);
}

void Engine::RunFrames(int frames) {
  for (int i = 0; i < frames && !_quitRequested; ++i) Tick(_config.headlessDeltaTime);
}

void Engine::AddHook(FrameHook* hook) {
  if (hook && std::find(_hooks.begin(), _hooks.end(), hook) == _hooks.end()) _hooks.push_back(hook);
}

void Engine::RemoveHook(FrameHook* hook) { std::erase(_hooks, hook); }

}  // namespace platform
