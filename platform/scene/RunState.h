#pragma once
// What one engine's run holds for the rooms below the frame loop. The frame loop (app/)
// sits above the scene, the camera, the UI and the audio, so those cannot name `Engine`;
// they reach the same object as this base, through their scene (`Scene::GetRun()`,
// `Component::GetRun()`). Game code and the frame loop name the `Engine` itself
// (`GetEngine()`), which is this object too: a run state exists only as an engine.
#include "platform/core/Time.h"

namespace platform {

class Engine;

class RunState {
 public:
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;

  Engine& GetEngine() const { return *_engine; }

  Time& GetTime() { return _time; }
  const Time& GetTime() const { return _time; }

 protected:
  // Only the engine makes one, handing in itself.
  explicit RunState(Engine& engine) : _engine(&engine) {}
  ~RunState() = default;

 private:
  Engine* _engine;
  Time _time;
};

}  // namespace platform
