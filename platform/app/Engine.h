#pragma once
// The frame loop. One Engine is alive at a time (Engine::Current); the window and headless
// runs both drive it through Tick, one frame per call.
//
// Frame order:
//   1. input hooks (touches, pointer events to the UI)
//   2. fixed steps while the accumulator allows: FixedUpdate, then scene systems (physics)
//   3. Start for components created since the last frame, then Update
//   4. routines whose wait is over
//   5. render hooks (UI layout, drawing)
//   6. end of frame: destroyed objects go, a requested scene load happens, the audio of the
//      frame is rendered (when it goes to a file)
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/app/DisplayControl.h"
#include "platform/audio/Audio.h"
#include "platform/core/Time.h"
#include "platform/scene/RunState.h"
#include "platform/scene/Scene.h"
#include "platform/services/Services.h"
#include "platform/ui/UiLayout.h"

namespace platform {

class ReplaySession;
class FrameServices;

class FrameHook {
 public:
  virtual ~FrameHook() = default;
  virtual void OnInput(class Engine&) {}
  virtual void OnRender(class Engine&) {}
};

// What the code an engine runs keeps for the whole run, one of each type: made on first
// use (Engine::System<T>, constructed from the engine), gone with the engine after its
// scene. The engine knows nothing of what it holds; the game keeps its player's progress
// and settings so, and a fresh engine is a fresh game.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
};

struct EngineConfig {
  bool headless = true;
  // Headless runs use a fixed frame time so a run is reproducible from its seed.
  float headlessDeltaTime = 1.0f / 60.0f;
  // Off unless the runner asks for a device or a file.
  AudioOptions audio = {};
};

class Engine : public RunState {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine* Current();

  Scene& ActiveScene() { return *_scene; }
  // The frame services attached to this engine (touches, UI events, drawing), or null.
  FrameServices* GetFrameServices() const { return _frameServices; }
  void SetFrameServices(FrameServices* services) { _frameServices = services; }
  // The UI layout of this engine's scenes, with what it keeps from one pass to the next.
  UiLayout& Layout() { return _layout; }
  // The platform services of this run (dependency check, social SDK, analytics); their
  // completions run in this engine's frames, after the input step.
  services::Services& Services() { return _services; }
  // The window's controls while one shows this engine (not owned); null headless.
  DisplayControl* Display() const { return _display; }
  void SetDisplay(DisplayControl* display) { _display = display; }
  const EngineConfig& Config() const { return _config; }
  // The run's recorder or player of attempts (platform/app/ReplaySession.h); off unless
  // the program asks.
  ReplaySession& Replays() { return *_replays; }

  template <typename T>
  T& System() {
    if (T* found = FindSystem<T>()) return *found;
    _systems.emplace_back(std::type_index(typeid(T)), std::make_unique<T>(*this));
    return static_cast<T&>(*_systems.back().second);
  }
  template <typename T>
  T* FindSystem() const {
    for (auto& [type, sys] : _systems)
      if (type == std::type_index(typeid(T))) return static_cast<T*>(sys.get());
    return nullptr;
  }

  // Replaces the loaded scene at the end of the frame; objects kept on load move over.
  // False (and an error line) when no scene has that build index.
  bool LoadScene(int buildIndex);
  // Replaces the loaded scene at once (start-up, tests). False, after an error line, when
  // there is no such scene or it did not load cleanly.
  bool LoadSceneNow(int buildIndex);
  // True once a scene failed to load (or loaded with errors): a run that goes on in what is
  // left of it has still failed.
  bool SceneLoadFailed() const { return _sceneLoadFailed; }
  // Scenes by build index: a loader fills a fresh scene from content.
  using SceneLoader = std::function<bool(Scene&, int buildIndex)>;
  void SetSceneLoader(SceneLoader loader, int sceneCount);
  int SceneCount() const { return _sceneCount; }

  void Tick(float dt);
  // Headless frames at the configured fixed frame time.
  void RunFrames(int frames);

  void AddHook(FrameHook* hook);
  void RemoveHook(FrameHook* hook);
  // From the window: a recording notes it, a replay plays its own instead.
  void NotifyPause(bool paused);

  void RequestQuit() { _quitRequested = true; }
  bool QuitRequested() const { return _quitRequested; }

 private:
  bool DoLoadScene(int buildIndex);

  EngineConfig _config;
  // Before the scene, so that its objects may still reach them while they go.
  std::vector<std::pair<std::type_index, std::unique_ptr<EngineSystem>>> _systems;
  std::unique_ptr<Audio> _audio;
  // Before the scene: its components may still log (into the services' reports) when they go.
  services::Services _services;
  UiLayout _layout;
  std::unique_ptr<ReplaySession> _replays;
  DisplayControl* _display = nullptr;
  FrameServices* _frameServices = nullptr;
  std::unique_ptr<Scene> _scene;
  FixedStepClock _clock;
  std::vector<FrameHook*> _hooks;
  SceneLoader _loader;
  int _sceneCount = 0;
  int _pendingScene = -1;
  bool _quitRequested = false;
  bool _sceneLoadFailed = false;
};

}  // namespace platform
